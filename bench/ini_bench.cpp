// Loading a 10 MB settings file (every key the drill window's loader reads) against
// reading its bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <stdexcept>

#include "BenchSupport.h"
#include "base/Gbk.h"
#include "settings/DisplaySettings.h"

using namespace bramel;
using namespace bramel::bench;

namespace {

// The settings the program writes, buried among some 250,000 keys of other programs and
// comments, in two sections, with the ones read last at the end.
std::string tenMegabytes() {
    std::string out = "; " + gbk::fromUtf8("别的程序留下的设置").value() + "\r\n[Other]\r\n";
    const std::string filler = gbk::fromUtf8("第若干项设置的值，用来撑大文件").value();
    for (int i = 0; out.size() < 4'000'000; ++i) out += "Key" + std::to_string(i) + "=" + filler + "\r\n";
    out += "[Option]\r\nTmlx=4\r\nStfw=1\r\nSkip=0\r\nTG_Fontname=" + gbk::fromUtf8("黑体").value() + "\r\n";
    for (int i = 0; out.size() < 10'000'000; ++i) out += "Setting" + std::to_string(i) + "=" + filler + "\r\n";
    out += "BackColor=255\r\nAA_FontSize=14\r\nJX_FontStyle=[fsBold]\r\n";
    return out;
}

// The cheapest honest read: one buffer of the file's size, not filled first.
size_t readBytes(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) throw std::runtime_error("cannot open " + path);
    struct stat st {};
    ::fstat(fd, &st);
    auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(st.st_size));
    const ssize_t n = ::read(fd, bytes.get(), static_cast<size_t>(st.st_size));
    ::close(fd);
    return static_cast<size_t>(n);
}

}  // namespace

int main() {
    const std::string path = outDir() + "/ini-bench.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc) << tenMegabytes();
    const auto m = compare(
        21,
        [&] {
            const DisplaySettings s = readDisplaySettings(IniFile(path));
            if (s.backColor != 255 || s.tmlx != 4 || s.carrierFonts[1].size != 14) throw std::runtime_error("misread");
        },
        [&] {
            if (readBytes(path) < 10'000'000) throw std::runtime_error("short read");
        });
    report("ini-10mb", m.ours, m.floor);
}

#include "formats/container/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace bramel {
namespace {

// Inflates a part on a thread of its own, a few chunks ahead of the parser: inflating
// and checking a large sheet takes a quarter of reading it, and on a second core the
// parser no longer waits for it.
class InflateAhead {
public:
    InflateAhead(zip_file_t* file, std::size_t limit) : file_(file), limit_(limit), thread_([this] { run(); }) {}
    ~InflateAhead() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopped_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

    // Up to `size` inflated bytes; 0 at the end, -1 on a damaged part or one past the limit.
    long read(char* buffer, std::size_t size) {
        if (offset_ == current_.size()) {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return !ready_.empty() || finished_; });
            if (ready_.empty()) return end_;
            current_ = std::move(ready_.front());
            ready_.pop_front();
            offset_ = 0;
            changed_.notify_all();
        }
        const std::size_t n = std::min(size, current_.size() - offset_);
        std::memcpy(buffer, current_.data() + offset_, n);
        offset_ += n;
        return static_cast<long>(n);
    }
    bool tooLarge() const { return tooLarge_; }  // set before the end is handed on

private:
    static constexpr std::size_t kChunk = std::size_t{1} << 16;
    static constexpr std::size_t kAhead = 8;

    void run() {
        std::size_t inflated = 0;
        for (;;) {
            std::string chunk(kChunk, '\0');
            const zip_int64_t n = zip_fread(file_, chunk.data(), chunk.size());
            if (n > 0) inflated += static_cast<std::size_t>(n);
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [this] { return ready_.size() < kAhead || stopped_; });
            if (stopped_) return;
            if (n <= 0 || inflated > limit_) {
                tooLarge_ = n > 0;
                end_ = n == 0 ? 0 : -1;
                finished_ = true;
                changed_.notify_all();
                return;
            }
            chunk.resize(static_cast<std::size_t>(n));
            ready_.push_back(std::move(chunk));
            changed_.notify_all();
        }
    }

    zip_file_t* file_;
    std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> ready_;
    bool stopped_ = false;
    bool finished_ = false;
    std::atomic<bool> tooLarge_ = false;
    long end_ = 0;
    std::string current_;     // the parser's side only
    std::size_t offset_ = 0;
    std::thread thread_;      // last: starts once the rest is in place
};

}  // namespace

Result<std::unique_ptr<ZipPackage>> ZipPackage::open(const std::string& path) {
    int error = 0;
    zip* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!archive) {
        zip_error_t z;
        zip_error_init_with_code(&z, error);
        std::string message = zip_error_strerror(&z);
        zip_error_fini(&z);
        return Status::Error("压缩包已损坏或不完整（" + message + "）");
    }
    return std::unique_ptr<ZipPackage>(new ZipPackage(archive));
}

ZipPackage::~ZipPackage() { zip_discard(archive_); }

std::optional<std::string> ZipPackage::find(const std::string& name) const {
    zip_int64_t index = zip_name_locate(archive_, name.c_str(), 0);
    if (index < 0) index = zip_name_locate(archive_, name.c_str(), ZIP_FL_NOCASE);
    if (index < 0) return std::nullopt;
    const char* stored = zip_get_name(archive_, static_cast<zip_uint64_t>(index), 0);
    return stored ? std::optional<std::string>(stored) : std::nullopt;
}

Result<std::string> ZipPackage::read(const std::string& name, std::size_t limit) const {
    zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
    if (!file) return Status::Error("缺少部件 " + name);
    std::string out;
    char buffer[1 << 14];
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            zip_fclose(file);
            return Status::Error("部件 " + name + " 无法解压（文件损坏？）");
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > limit) {
            zip_fclose(file);
            return Status::Error("部件 " + name + " 过大", Status::Kind::TooLarge);
        }
    }
    zip_fclose(file);
    return out;
}

Status ZipPackage::parseXml(const std::string& name, XmlHandler& handler, std::size_t limit) const {
    zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
    if (!file) return Status::Error("缺少部件 " + name);
    Status s;
    bool tooLarge = false;
    {
        InflateAhead ahead(file, limit);
        s = bramel::parseXml([&ahead](char* buffer, std::size_t size) { return ahead.read(buffer, size); }, handler, name);
        tooLarge = ahead.tooLarge();
    }
    zip_fclose(file);
    if (tooLarge)
        return Status::Error("部件 " + name + " 解压后超过 " + std::to_string(limit >> 20) + " MB，不像是正常的工作簿", Status::Kind::TooLarge);
    return s;
}

}  // namespace bramel

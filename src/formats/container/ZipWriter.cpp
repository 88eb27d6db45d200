/*
 * Writes a zip archive by streaming each part through a raw zlib deflate stream into a
 * PendingFile, then appending the central directory and end record in save(). Bytes flow from
 * write() into in_ (up to 256 KiB), through deflatePending() into out_ (up to 256 KiB), and then
 * into file_. Each local header goes out with a zero CRC and zero sizes. endPart() patches them in
 * the buffer, or in the file if the header has already been flushed. Calls run beginPart, write
 * and endPart for each part, then save. Once a call fails, failed_ keeps that status and each
 * later call that checks it returns it.
 */
#include "formats/container/ZipWriter.h"

#include <zlib.h>

#include <ctime>

namespace bramel {
namespace {

// The largest value a 32-bit size or offset field can hold; anything past it is refused.
constexpr std::uint64_t kLimit = 0xFFFFFFFFu;
constexpr size_t kOutBuffer = 256 * 1024;
constexpr size_t kInBuffer = 256 * 1024;
// Size of one deflate output slice; each slice is appended to out_ before the next is produced.
constexpr size_t kChunk = 64 * 1024;
// zlib's own default level: level 9 takes three times as long for a few per cent.
constexpr int kLevel = 6;
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kVersion = 20;

// Little-endian, as zip fields are; put32 writes its low half first.
void put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Status tooLarge(const std::string& path) {
    return Status::Error("无法写入文件 " + path + "：文件超过了 4 GB 的上限");
}

}  // namespace

Result<std::unique_ptr<ZipWriter>> ZipWriter::create(const std::string& path) {
    auto file = PendingFile::create(path);
    if (!file) return file.status();
    std::unique_ptr<ZipWriter> writer(new ZipWriter(std::move(*file)));
    // Negative window bits give raw deflate, without the zlib header or trailer, which is the form
    // a zip entry using deflate holds. A failed init is reported as lack of memory.
    if (deflateInit2(writer->z_.get(), kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Status::Error("无法写入文件 " + path + "：内存不足");
    return writer;
}

ZipWriter::ZipWriter(PendingFile file)
    : file_(std::move(file)), z_(std::make_unique<z_stream>()), chunk_(kChunk) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // DOS time keeps seconds in steps of two: 14:30:58 packs as (14 << 11) | (30 << 5) | 29 =
    // 29661. DOS dates count years from 1980, hence tm_year - 80.
    dosTime_ = static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dosDate_ = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

ZipWriter::~ZipWriter() {
    // z_ starts value-initialized, so state stays null unless deflateInit2 succeeded. deflateEnd
    // therefore runs only on a stream that was set up.
    if (z_->state) deflateEnd(z_.get());
}

Status ZipWriter::fail(Status status) {
    // Only failures are kept, so any call's status can be passed through fail and returned
    // unchanged.
    if (!status) failed_ = status;
    return status;
}

Status ZipWriter::flushOut() {
    if (out_.empty()) return Status::Ok();
    if (Status s = file_.append(out_); !s) return fail(s);
    out_.clear();
    return Status::Ok();
}

Status ZipWriter::beginPart(const std::string& name) {
    if (!failed_) return failed_;
    Part part;
    part.name = name;
    // The offset counts bytes still buffered in out_, because the header lands after them.
    part.offset = file_.size() + out_.size();
    if (part.offset > kLimit) return fail(tooLarge(file_.path()));
    // Sizes and check sum are not known yet: endPart writes them over these zeros.
    put32(out_, 0x04034b50);
    put16(out_, kVersion);
    put16(out_, kUtf8Names);
    put16(out_, kDeflated);
    put16(out_, dosTime_);
    put16(out_, dosDate_);
    put32(out_, 0);
    put32(out_, 0);
    put32(out_, 0);
    put16(out_, static_cast<std::uint32_t>(name.size()));
    put16(out_, 0);
    out_ += name;
    parts_.push_back(std::move(part));
    // Each part starts a fresh deflate stream, reusing the same allocation.
    deflateReset(z_.get());
    inPart_ = true;
    return Status::Ok();
}

Status ZipWriter::deflatePending(int flush) {
    Part& part = parts_.back();
    // The CRC covers the uncompressed bytes and is taken before deflate consumes them.
    part.crc = static_cast<std::uint32_t>(
        crc32(part.crc, reinterpret_cast<const Bytef*>(in_.data()), static_cast<uInt>(in_.size())));
    z_->next_in = reinterpret_cast<Bytef*>(in_.data());
    z_->avail_in = static_cast<uInt>(in_.size());
    for (;;) {
        z_->next_out = chunk_.data();
        z_->avail_out = static_cast<uInt>(chunk_.size());
        const int rc = deflate(z_.get(), flush);
        const size_t produced = chunk_.size() - z_->avail_out;
        out_.append(reinterpret_cast<const char*>(chunk_.data()), produced);
        part.compressed += produced;
        // Z_BUF_ERROR only means no progress was possible this round, so it is not treated as
        // fatal.
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return fail(Status::Error("无法写入文件 " + file_.path() + "：压缩出错"));
        if (out_.size() >= kOutBuffer)
            if (Status s = flushOut(); !s) return s;
        // With Z_FINISH the loop runs until the stream ends. Otherwise it stops once all input is
        // taken and deflate left room in the slice, meaning it had nothing more to emit.
        if (rc == Z_STREAM_END || (flush == Z_NO_FLUSH && z_->avail_in == 0 && z_->avail_out != 0)) break;
    }
    in_.clear();
    return Status::Ok();
}

Status ZipWriter::write(std::string_view bytes) {
    if (!failed_) return failed_;
    Part& part = parts_.back();
    part.size += bytes.size();
    // The size is checked before buffering, so a part is refused as soon as its uncompressed
    // length would pass the 32-bit limit.
    if (part.size > kLimit) return fail(tooLarge(file_.path()));
    in_.append(bytes);
    if (in_.size() >= kInBuffer) return deflatePending(Z_NO_FLUSH);
    return Status::Ok();
}

Status ZipWriter::endPart() {
    if (!failed_) return failed_;
    if (Status s = deflatePending(Z_FINISH); !s) return s;
    inPart_ = false;
    const Part& part = parts_.back();
    // 30 is the local header's fixed length, so the sum is where this part's data ends in the
    // file.
    if (part.compressed > kLimit || part.offset + 30 + part.name.size() + part.compressed > kLimit)
        return fail(tooLarge(file_.path()));
    std::string sizes;
    // CRC, compressed size and size sit at byte 14 of the local header, after the signature (4
    // bytes) and five 2-byte fields: version, flags, method, time and date.
    put32(sizes, part.crc);
    put32(sizes, static_cast<std::uint32_t>(part.compressed));
    put32(sizes, static_cast<std::uint32_t>(part.size));
    if (part.offset >= file_.size()) {
        // The header is still in the buffer.
        out_.replace(part.offset - file_.size() + 14, sizes.size(), sizes);
        return Status::Ok();
    }
    // Otherwise the header has already been flushed and is rewritten in place in the file.
    return fail(file_.overwrite(part.offset + 14, sizes));
}

Status ZipWriter::addPart(const std::string& name, std::string_view bytes) {
    if (Status s = beginPart(name); !s) return s;
    if (Status s = write(bytes); !s) return s;
    return endPart();
}

Status ZipWriter::save() {
    if (!failed_) return failed_;
    // A last part that was never ended is finished here, so save() can directly follow the last
    // write.
    if (inPart_)
        if (Status s = endPart(); !s) return s;
    // The directory begins right after the last part's data, including bytes still buffered.
    const std::uint64_t directory = file_.size() + out_.size();
    std::string entries;
    for (const Part& part : parts_) {
        put32(entries, 0x02014b50);
        put16(entries, kVersion);
        put16(entries, kVersion);
        put16(entries, kUtf8Names);
        put16(entries, kDeflated);
        put16(entries, dosTime_);
        put16(entries, dosDate_);
        put32(entries, part.crc);
        put32(entries, static_cast<std::uint32_t>(part.compressed));
        put32(entries, static_cast<std::uint32_t>(part.size));
        put16(entries, static_cast<std::uint32_t>(part.name.size()));
        put16(entries, 0);  // extra field
        put16(entries, 0);  // comment
        put16(entries, 0);  // disk
        put16(entries, 0);  // internal attributes
        put32(entries, 0);  // external attributes
        put32(entries, static_cast<std::uint32_t>(part.offset));
        entries += part.name;
    }
    if (directory + entries.size() > kLimit) return fail(tooLarge(file_.path()));
    out_ += entries;
    put32(out_, 0x06054b50);
    put16(out_, 0);
    put16(out_, 0);
    // Entries on this disk and entries in total, which are equal in a single-disk archive.
    put16(out_, static_cast<std::uint32_t>(parts_.size()));
    put16(out_, static_cast<std::uint32_t>(parts_.size()));
    put32(out_, static_cast<std::uint32_t>(entries.size()));
    put32(out_, static_cast<std::uint32_t>(directory));
    put16(out_, 0);
    if (Status s = flushOut(); !s) return s;
    // commit runs only after every byte is flushed, so a failure at any earlier step leaves the
    // target untouched.
    return fail(file_.commit());
}

}  // namespace bramel

#pragma once
// The compound file container (version 3, 512-byte sectors) around one stream, as an
// .xls file holds its "Workbook". Streams below the container's 4,096-byte cut-off
// would belong in the mini-stream; a short stream is padded with zero bytes to the
// cut-off instead, which readers accept because the records end with their own EOF.
#include <string>
#include <string_view>
#include <vector>

namespace bramel {

// What goes around a stream of `streamSize` bytes: the file is `head`, the stream,
// `tail`. The head is the header sector; the tail the zero bytes that fill the
// stream's last sector (and pad a short stream to the cut-off), one directory sector
// ("Root Entry" and the stream), the allocation table and, past 109 table sectors, the
// sectors that list the rest of them. `streamName` is at most 31 characters of ASCII.
struct CompoundFileFrame {
    std::string head;
    std::string tail;
};
CompoundFileFrame compoundFileFrame(std::string_view streamName, size_t streamSize);

// The whole file around the concatenation of `pieces`.
std::string compoundFileWithStream(std::string_view streamName, const std::vector<std::string_view>& pieces);

}  // namespace bramel

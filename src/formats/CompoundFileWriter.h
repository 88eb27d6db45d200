#pragma once
// The compound file container (version 3, 512-byte sectors) around one stream, as an
// .xls file holds its "Workbook". Streams below the container's 4,096-byte cut-off
// would belong in the mini-stream; a short stream is padded with zero bytes to the
// cut-off instead, which readers accept because the records end with their own EOF.
#include <string>
#include <string_view>

namespace bramel {

// The whole file: header, the stream's sectors, one directory sector ("Root Entry" and
// the stream), the allocation table and, past 109 table sectors, the sectors that list
// the rest of them. `streamName` is at most 31 characters of ASCII.
std::string compoundFileWithStream(std::string_view streamName, std::string stream);

}  // namespace bramel

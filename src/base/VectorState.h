#pragma once
// Some code loaded into the window's process (seen with Qt's libraries) leaves the upper
// halves of the x86 AVX registers in use. Until they are cleared, every SSE instruction of
// the thread waits on them: the memory model's exp and pow ran three times slower inside
// the window than in bramel-cli. A long numeric loop clears them before it starts.
namespace bramel {

void clearUpperVectorState();

}  // namespace bramel

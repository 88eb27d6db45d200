#pragma once
// A drawn paper: its questions in paper order (单选, 多选, 判断, 问答), each with the
// texts it shows, its points and the order its options stand in. The texts are taken
// when the paper is drawn, so the paper reads the same whatever the bank does later.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace bramel {

struct PaperQuestion {
    std::int64_t id = 0;  // the question's id in t
    int type = 0;
    double points = 0;
    std::string outline, stem, answer, explanation;
    std::array<std::string, 6> options;  // A..F as stored
    // Empty: options in stored order. Otherwise the shuffle scheme they are shown in,
    // one that fits the question (drill::schemeFits).
    std::string scheme;
};

struct Paper {
    std::uint64_t seed = 0;
    std::vector<PaperQuestion> questions;
};

}  // namespace bramel

#pragma once
// A temporary working folder with a fresh bank and settings file, and a way to fill
// the bank with questions.
#include <memory>
#include <string>
#include <vector>

#include "formats/ini/IniFile.h"
#include "store/Database.h"
#include "support/TempDir.h"

namespace bramel::test {

struct QuestionRow {
    std::string outline;  // 纲要
    int type = 0;         // 题型
    std::string stem;     // 题干
    std::vector<std::string> options;  // A.. in order
    std::string answer;   // 答案
    std::string explanation;  // 解析
};

class BankFixture {
public:
    BankFixture();
    TempDir dir;
    std::unique_ptr<Database> db;
    IniFile ini;

    // Inserts a question; returns its id.
    std::int64_t add(const QuestionRow& q);
    // Reopens the bank (a new connection on the same file).
    void reopen();
};

}  // namespace bramel::test

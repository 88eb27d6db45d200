#pragma once
// SQL functions the statements rely on, with the effects of their Jet namesakes:
//   len(text)            length in characters; NULL stays NULL
//   Mid(text, start[, n]) the text from character `start` (1-based) on
//   Rnd([x])             a number in [0, 1); a negative x always gives the same number
//                        for the same x (a reseed), otherwise the next random number
//   Timer()              seconds since local midnight, with fractions
// and one of our own:
//   judgement(text)      1 for a judgement word meaning true (对, 正确, Y, √), 0 for one
//                        meaning false (错, 错误, N, ×), NULL for any other text; so
//                        "judgement(答案)=judgement(?)" finds an answer by its meaning
//                        whichever pair it was stored in
struct sqlite3;

namespace bramel {
// Returns an SQLite result code.
int registerSqlFunctions(sqlite3* db);
// Rnd's value for a negative argument; exposed for tests.
double rndForSeed(double seed);
}  // namespace bramel

#pragma once
// The statement catalogue: every SQL text the program sends to the bank lives here.
// Values from outside (search text, judgement words) are never part of the text; they
// travel as bound parameters in a BoundStatement.
#include <array>
#include <string>
#include <vector>

#include "store/Value.h"

namespace bramel {

struct BoundStatement {
    std::string sql;
    std::vector<Value> params;
};

namespace statements {

// --- drill selection -------------------------------------------------------------
inline constexpr const char* kDrillHead = "select * FROM t ";
inline constexpr const char* kRandomOrder = "update t set randomid=Rnd(-Timer()*[ID])";

// The type condition for a question-type filter value; the judgement words of values
// 8 and 9 are appended to `params`, and the answers are compared with them by meaning
// (the SQL function judgement), so an answer stored under another pair of words is
// still found. Values outside 0..9 (and 6) give no condition.
std::string typeCondition(int tmlx, const std::string& rightWord, const std::string& wrongWord,
                          std::vector<Value>& params);
// What the scopes over the answer history compare with.
struct MemoryScope {
    int masterCount = 2;  // 错题本: right answers since the last miss that take a question out
    std::string today;    // 今日复习: today's local date, "YYYY-MM-DD"
};
inline constexpr int kScopeWrongBook = 6;
inline constexpr int kScopeReview = 7;
// The scope condition for a drill scope value, its values appended to `params`;
// values outside 1..7 give none.
std::string scopeCondition(int stfw, const MemoryScope& memory, std::vector<Value>& params);
// The chapter condition: 纲要 (a NULL as the empty outline) is one of `chapters`, which
// travel as one bound JSON array; no chapters give no condition.
std::string chapterCondition(const std::vector<std::string>& chapters, std::vector<Value>& params);
// The whole drill selection, limited to `chapters` when there are any. With
// `randomOrder` the rows follow `randomid`, else `id`; 今日复习 ignores it and puts the
// most forgotten first.
BoundStatement drillSelection(int tmlx, int stfw, const std::string& rightWord, const std::string& wrongWord,
                              bool randomOrder, const std::vector<std::string>& chapters,
                              const MemoryScope& memory = {});
// The questions of `ids` (still in t) in the order given, the ids bound as one JSON array.
BoundStatement questionsInOrder(const std::vector<std::int64_t>& ids);
// The bank's outlines, each once (NULL as the empty one), in the order they first occur.
inline constexpr const char* kOutlines = "select coalesce(纲要,'') from t group by 1 order by min(id)";

// --- bank window -----------------------------------------------------------------
inline constexpr const char* kGrid = "select t.*,tmlx.类型   from t,tmlx where t.题型=tmlx.编号";
// The grid statement narrowed to rows whose 题干, 答案 or A..E contain `text`
// (`%` and `_` keep their wildcard meaning). An empty text gives the plain grid.
BoundStatement gridFiltered(const std::string& text);
// The number of questions the grid shows under `text`.
BoundStatement gridCount(const std::string& text);
// The ids of the grid's next `limit` rows after question `afterId`, in the grid's order
// (by id), so that the grid can read its ids a stretch at a time from where it stopped.
BoundStatement gridIdsAfter(const std::string& text, std::int64_t afterId, int limit);
// The fields the grid can be sorted by, in the grid's column order (类型 by its type code,
// which orders the names as tmlx lists them). Only these texts ever follow "order by".
inline constexpr std::array<const char*, 13> kGridSortKeys = {"题干", "答案", "解析", "A",    "B",    "C",   "D",
                                                              "E",    "F",    "收藏", "标记", "题型", "纲要"};
// The ids of `limit` grid rows from row `offset` on, ordered by sort key `key` (an index
// into kGridSortKeys), descending when asked, rows of equal keys by id.
BoundStatement gridIdsSorted(const std::string& text, size_t key, bool descending, std::int64_t offset, int limit);
// One grid row by id: the shown fields in the grid's column order, named as the
// column headers. No row when the question is gone or its type has no tmlx row.
inline constexpr const char* kGridRowById =
    "select 题干,答案,解析,A,B,C,D,E,F,收藏,标记,tmlx.类型 as 类型,纲要 from t,tmlx "
    "where t.题型=tmlx.编号 and t.id=?";
// The fields of one question the edit dialog shows, in QuestionDraft's order.
inline constexpr const char* kQuestionToEdit = "select 题型,纲要,题干,A,B,C,D,E,F,答案,解析 from t where id=?";
// One edited question in one statement; bound as importRow() binds, then the id. Its
// flags and drill record stay, but the answer status goes when the answer changes: the
// last answer was judged against the old one.
inline constexpr const char* kSaveEditedQuestion =
    "update t set 纲要=?1,题型=?2,题干=?3,解析=?4,答案=?5,A=?6,B=?7,C=?8,D=?9,E=?10,F=?11,全选数量=?12,"
    "答题状态=case when 答案 is ?5 then 答题状态 end where id=?13";
inline constexpr const char* kEmptyBank = "delete from t";
inline constexpr const char* kDeleteEssays = "delete from t where 题型=3";
inline constexpr const char* kClearDrillRecord =
    "update t set 输入=null,乱序输入=null,乱序答案=null,乱序方案=null,答题状态=null";
inline constexpr const char* kClearFavourites = "update t set 收藏=false";
inline constexpr const char* kClearMarks = "update t set 标记=false";
// How many questions each of the three clearing statements changes.
inline constexpr const char* kCountDrillRecords =
    "select count(*) from t where 输入 is not null or 乱序输入 is not null or 乱序答案 is not null "
    "or 乱序方案 is not null or 答题状态 is not null";
inline constexpr const char* kCountFavourites = "select count(*) from t where 收藏=true";
inline constexpr const char* kCountMarks = "select count(*) from t where 标记=true";
inline constexpr std::array<const char*, 6> kStripOptionPrefixes = {
    "UPDATE t SET A = Mid(A, 3)", "UPDATE t SET B = Mid(B, 3)", "UPDATE t SET C = Mid(C, 3)",
    "UPDATE t SET D = Mid(D, 3)", "UPDATE t SET E = Mid(E, 3)", "UPDATE t SET F = Mid(F, 3)"};
// Run in this order: a later one overwrites an earlier one.
inline constexpr std::array<const char*, 4> kOptionCounts = {
    "update t set 全选数量=3 where 题型=1 and C<>''", "update t set 全选数量=4 where 题型=1 and D<>''",
    "update t set 全选数量=5 where 题型=1 and E<>''", "update t set 全选数量=6 where 题型=1 and F<>''"};

// --- import ----------------------------------------------------------------------
// One imported question; bound in this order: 纲要, 题型, 题干, 解析, 答案, A, B, C, D, E, F, 全选数量.
std::string importRow();
// Every question's id, type, stem and the fields an update may change, in id order.
inline constexpr const char* kQuestionsToMatch = "select id,题型,题干,纲要,答案,解析,A,B,C,D,E,F from t order by id";
// A question updated from an import row, keeping its id, flags and drill record; bound:
// 纲要, 解析, 答案, A..F, 全选数量 (NULL: kept), id. The answer status goes when the answer
// changes: the last answer was judged against the old one.
inline constexpr const char* kUpdateImported =
    "update t set 纲要=?1,解析=?2,答案=?3,A=?4,B=?5,C=?6,D=?7,E=?8,F=?9,全选数量=coalesce(?10,全选数量),"
    "答题状态=case when 答案 is ?3 then 答题状态 end where id=?11";

// --- spreadsheet exports (the rows to write; the writer makes the workbook) --------
// The true/false questions whose answer means what the given word means.
BoundStatement exportFalseJudgements(const std::string& wrongWord);
BoundStatement exportTrueJudgements(const std::string& rightWord);
inline constexpr const char* kExportAllOptionsChoice =
    "select 题干,答案,解析 from t where 题型=1 and len(答案)=全选数量";
inline constexpr const char* kExportTemplate = "select 纲要,题干,答案,解析,A,B,C,D,E,F from t";
// What the grid shows under `text`: its columns in its order, named as its headers, in
// its row order.
BoundStatement exportGrid(const std::string& text);
// The number of rows `selection` gives.
BoundStatement countOf(const BoundStatement& selection);

// --- Word export -----------------------------------------------------------------
// "select * from t", the clause of export scope `dtfw` (none for 0 and unknown values;
// scopes 8 and 9 compare answers with the word given by meaning), then
// " order by id,纲要,题型". With chapters, the scope's clause as one whole and the
// chapter condition both hold.
BoundStatement wordExport(int dtfw, const std::string& rightWord, const std::string& wrongWord,
                          const std::vector<std::string>& chapters);
// The number of questions wordExport selects.
BoundStatement wordExportCount(int dtfw, const std::string& rightWord, const std::string& wrongWord,
                               const std::vector<std::string>& chapters);

// --- statistics ------------------------------------------------------------------
inline constexpr std::array<const char*, 4> kCountQueries = {"题型数量", "纲要数量", "题型纲要数量",
                                                             "纲要题型数量"};
// "select * from " + the count query of `mode` (0..3); an unknown mode gives the first.
std::string countQuery(int mode);
// The four count views, dropped and made again: the grouping keys, then 数量, 已做 (answered),
// 做错 (last answer wrong) and 正确率 (right per answered, "66.7%"; empty when none answered).
// Views hold no data, so a bank with older definitions loses nothing by this.
std::string countViews();

// --- mock exam -------------------------------------------------------------------
// id and 题型 of every question an exam may draw from, in id order: the four types,
// narrowed by exam scope `scope` (1 错题本 by `memory.masterCount`, 2 收藏, 3 未做; other
// values none), each the drill's condition of that scope, and, when `chapters` is not
// empty, to those outlines (chapterCondition).
BoundStatement examCandidates(int scope, const std::vector<std::string>& chapters, const MemoryScope& memory);
// The fields a paper shows of the questions whose ids are given as one JSON array text.
inline constexpr const char* kExamQuestionsOfIds =
    "select id,纲要,题型,题干,A,B,C,D,E,F,答案,解析,乱序方案 from t where id in (select value from json_each(?))";

// One exam, unfinished until 交卷 is set; bound: 开始, 满分, 及格分, 设置, 种子.
inline constexpr const char* kInsertExam =
    "insert into 考试记录 (开始,用时,满分,及格分,设置,种子) values (?,0,?,?,?,?)";
// One question of an exam's paper; bound in this order.
inline constexpr const char* kInsertExamAnswer =
    "insert into 考试答题 (考试,序号,题号,题型,分值,纲要,题干,A,B,C,D,E,F,答案,解析,乱序方案) "
    "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";
// What the learner gave so far; bound: 输入, 笔记, 存疑, 用时, 考试, 序号.
inline constexpr const char* kSaveExamAnswer =
    "update 考试答题 set 输入=?,笔记=?,存疑=?,用时=? where 考试=? and 序号=?";
// bound: 用时, id.
inline constexpr const char* kSaveExamTime = "update 考试记录 set 用时=? where id=?";
// bound: 得分, 评判, 考试, 序号.
inline constexpr const char* kMarkExamAnswer = "update 考试答题 set 得分=?,评判=? where 考试=? and 序号=?";
// bound: 自评, 得分, 评判, 考试, 序号.
inline constexpr const char* kSelfMarkExamAnswer =
    "update 考试答题 set 自评=?,得分=?,评判=? where 考试=? and 序号=?";
// bound: 交卷, 用时, 得分, id.
inline constexpr const char* kHandInExam = "update 考试记录 set 交卷=?,用时=?,得分=? where id=?";
// bound: 得分, id.
inline constexpr const char* kRescoreExam = "update 考试记录 set 得分=? where id=?";
inline constexpr const char* kExamById =
    "select id,开始,用时,交卷,得分,满分,及格分,设置,种子 from 考试记录 where id=?";
inline constexpr const char* kExamAnswers =
    "select 序号,题号,题型,分值,纲要,题干,A,B,C,D,E,F,答案,解析,乱序方案,输入,笔记,存疑,用时,自评,得分,评判 "
    "from 考试答题 where 考试=? order by 序号";
// The latest exam not handed in; no row when there is none.
inline constexpr const char* kUnfinishedExam = "select max(id) from 考试记录 where 交卷 is null";
inline constexpr const char* kDeleteExamAnswers = "delete from 考试答题 where 考试=?";
inline constexpr const char* kDeleteExam = "delete from 考试记录 where id=?";
// Every exam handed in, oldest first: id, 开始, 用时, 得分, 满分, 及格分.
inline constexpr const char* kFinishedExams =
    "select id,开始,用时,得分,满分,及格分 from 考试记录 where 交卷 is not null order by id";
// What a drill answer would find of the question: its shuffle scheme; no row when it
// is gone.
inline constexpr const char* kSchemeOfQuestion = "select 乱序方案 from t where id=?";
// A self-marked question-and-answer question, as the drill's rating writes it; bound:
// 答题状态, id.
inline constexpr const char* kExamEssayToQuestion = "update t set 答题状态=? where id=?";
// An exam's answer written to its question as a drill answer writes it; bound:
// 输入, 乱序方案 (kept when the question has one), 乱序输入, 乱序答案, 答题状态, id.
inline constexpr const char* kExamAnswerToQuestion =
    "update t set 输入=?,乱序方案=coalesce(nullif(乱序方案,''),?),乱序输入=?,乱序答案=?,答题状态=? where id=?";

// --- the drill set and other result sets over t ------------------------------------
inline constexpr const char* kRowById = "select * from t where id=?";
inline constexpr const char* kDeleteById = "delete from t where id=?";
// 答题状态 of the questions whose ids are given as one JSON array text, in the
// array's order; an id no longer in t gives NULL.
inline constexpr const char* kAnswerStatusOfIds =
    "select t.答题状态 from json_each(?) as j left join t on t.id=j.value order by j.key";
// id and 答题状态 of every question from one id to another, in one pass over t.
inline constexpr const char* kAnswerStatusOfIdRange = "select id,答题状态 from t where id between ? and ?";
// "update t set f1=?,f2=?… where id=?" for the given field names.
std::string updateRow(const std::vector<std::string>& fields);
// "insert into t (f1,f2,…) values (?,?,…)"; no fields gives "insert into t default values".
std::string insertRow(const std::vector<std::string>& fields);
// The ids of a selection, in its order, without reading the other columns.
std::string idsOf(const std::string& selection);
// The id of a selection's first row. Ordered by a column without an index, it still
// costs a pass over t, but no sort of the whole selection.
std::string firstIdOf(const std::string& selection);

// --- answer history and memory -------------------------------------------------------
// One judged answer; bound in this order: 题号, 时间, 评分, 输入, 用时, 来源.
inline constexpr const char* kAppendAnswer =
    "insert into 答题记录 (题号,时间,评分,输入,用时,来源) values (?,?,?,?,?,?)";
inline constexpr const char* kAnswerCount = "select count(*) from 答题记录";
// The answers of one question, in the order the memory model takes them.
inline constexpr const char* kAnswersOfQuestion = "select 时间,评分 from 答题记录 where 题号=? order by 时间,id";
// Every answer, question by question, each in the order the memory model takes them.
inline constexpr const char* kAllAnswersInOrder = "select 题号,时间,评分 from 答题记录 order by 题号,时间,id";
inline constexpr std::array<const char*, 2> kClearAnswerHistory = {"delete from 答题记录", "delete from 记忆状态"};
inline constexpr const char* kClearMemory = "delete from 记忆状态";
// The index the schema keeps on 到期, dropped and made again around a rebuild of every state.
inline constexpr const char* kDropDueIndex = "drop index if exists 记忆状态_到期";
inline constexpr const char* kCreateDueIndex = "create index if not exists 记忆状态_到期 on 记忆状态 (到期)";
// Read and written in this order: 次数, 稳定性, 难度, 上次, 到期, 错过, 连对 (题号 first when written).
inline constexpr const char* kMemoryOfQuestion =
    "select 次数,稳定性,难度,上次,到期,错过,连对 from 记忆状态 where 题号=?";
inline constexpr const char* kWriteMemory =
    "insert or replace into 记忆状态 (题号,次数,稳定性,难度,上次,到期,错过,连对) values (?,?,?,?,?,?,?,?)";
// kWriteMemory for `states` states at once, bound one after the other.
std::string writeMemoryRows(int states);
// Every memory state by question: 题号 then the fields as kMemoryOfQuestion reads them.
inline constexpr const char* kAllMemory =
    "select 题号,次数,稳定性,难度,上次,到期,错过,连对 from 记忆状态 order by 题号";
// The states due on the bound local date or before, the most forgotten first (the date
// is bound twice).
inline constexpr const char* kDueMemory =
    "select 题号,次数,稳定性,难度,上次,到期,错过,连对 from 记忆状态 where 到期<=?1 "
    "order by (julianday(?1)-julianday(date(上次,'localtime')))/稳定性 desc, 题号";

// --- progress ----------------------------------------------------------------------------
// Answers and right answers (评分 2 or more: 模糊 counts as right, as 答题状态 does) per
// local day. The days travel as one JSON array of [start, end) pairs of UTC texts, so a
// day is exactly the machine's calendar day (a day of 23 or 25 hours included) and each
// count is a range of the index on 时间. One row per pair, in the array's order.
inline constexpr const char* kAnswersPerDay =
    "select (select count(*) from 答题记录 where 时间>=json_extract(d.value,'$[0]') "
    "and 时间<json_extract(d.value,'$[1]')), "
    "(select count(*) from 答题记录 where 时间>=json_extract(d.value,'$[0]') "
    "and 时间<json_extract(d.value,'$[1]') and 评分>=2) from json_each(?) d order by d.key";
// Every question's id, 题型 and 纲要 (NULL as the empty one), in id order.
inline constexpr const char* kQuestionGroups = "select id,题型,coalesce(纲要,'') from t order by id";
// What classes a question with history, in 题号 order: 错过, 连对, 稳定性.
inline constexpr const char* kMemoryClasses = "select 题号,错过,连对,稳定性 from 记忆状态 order by 题号";
// The bound number of questions with the most answers rated 1, most first, equal ones by
// 题号: 题号, the number of misses, the last answer's UTC text, 题干.
inline constexpr const char* kMostMissed =
    "select w.题号,w.错次,(select max(时间) from 答题记录 r where r.题号=w.题号),t.题干 from "
    "(select 题号,count(*) as 错次 from 答题记录 where 评分=1 group by 题号 order by 错次 desc,题号 limit ?) w "
    "join t on t.id=w.题号 order by w.错次 desc,w.题号";
// Questions due per local date (到期) before the bound date, in date order: the date,
// the number. Grouped as the index on 到期 orders them, so the overdue ones are added up
// by the reader.
inline constexpr const char* kDuePerDay = "select 到期,count(*) from 记忆状态 where 到期<? group by 到期";

// --- connection ------------------------------------------------------------------------
inline constexpr const char* kJournalWal = "pragma journal_mode=WAL";
inline constexpr const char* kSynchronousFull = "pragma synchronous=FULL";
inline constexpr const char* kBegin = "begin immediate";
// Takes no lock until the first read, and then only a reader's.
inline constexpr const char* kBeginReading = "begin deferred";
inline constexpr const char* kCommit = "commit";
inline constexpr const char* kRollback = "rollback";

// --- schema --------------------------------------------------------------------------
// Reads the schema, as every statement does first, and nothing else.
inline constexpr const char* kReadSchema = "select 1 from sqlite_master limit 0";
// What a file must hold to be taken for a bank: the two tables with these fields. The
// count views are not asked for: an older bank gets them made again.
inline constexpr const char* kQuestionTable = "t";
inline constexpr std::array<const char*, 21> kQuestionFields = {
    "id", "randomid", "纲要", "题型", "题干", "A", "B", "C", "D", "E", "F", "答案", "解析",
    "收藏", "标记", "答题状态", "全选数量", "输入", "乱序方案", "乱序输入", "乱序答案"};
inline constexpr const char* kTypeTable = "tmlx";
inline constexpr std::array<const char*, 2> kTypeFields = {"编号", "类型"};
extern const char* const kSchema;
// The answer history with its indexes (by question, by moment for the counts per day,
// and its misses for the most missed), the memory state made from it, and what keeps
// both to the questions in t. Each piece is made only where missing.
extern const char* const kAnswerHistorySchema;
// The mock exams, from version 3 on: one row per exam, one per question of its paper.
// The paper keeps its questions' texts, so an exam can be reviewed after its questions
// left the bank. Each table is made only where missing.
extern const char* const kExamTables;
// The bank's schema version: a bank below it gets the current count views when opened,
// from version 2 on the answer history, from version 3 on the exams' tables and from
// version 4 on the history's indexes for the progress page.
inline constexpr int kSchemaVersion = 4;
inline constexpr const char* kReadSchemaVersion = "pragma user_version";
// Marks the bank as being at kSchemaVersion.
std::string writeSchemaVersion();

}  // namespace statements
}  // namespace bramel

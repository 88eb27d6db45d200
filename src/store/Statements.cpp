/*
 * These functions assemble SQL text with `?` marks and collect the matching values into a
 * BoundStatement's params. The values go in the same order as their marks appear in the text. The
 * condition helpers append to a params vector shared with their caller, so callers must call them
 * in the order their pieces are joined. Grid, export and count statements wrap a base selection in
 * an outer select, keep its params and add their own after them. The schema texts create the bank,
 * the answer history with its memory state, and the exam tables.
 */
#include "store/Statements.h"

namespace bramel::statements {

// Only cases 8 and 9 push a value, one for their single `?`. Value 4 gives 题型<2, which covers 单选
// and 多选 as tmlx numbers them, and value 5 adds 判断 as well.
std::string typeCondition(int tmlx, const std::string& rightWord, const std::string& wrongWord,
                          std::vector<Value>& params) {
    switch (tmlx) {
    case 0: case 1: case 2: case 3: return " (题型=" + std::to_string(tmlx) + ") ";
    case 4: return " (题型<2) ";
    case 5: return " (题型<3) ";
    // Selects multiple-choice questions whose answer is as long as their 全选数量, the option count
    // that kOptionCounts writes.
    case 7: return " (题型=1) and (len(答案)=全选数量) ";
    case 8: params.emplace_back(rightWord); return " (题型=2) and (judgement(答案)=judgement(?)) ";
    case 9: params.emplace_back(wrongWord); return " (题型=2) and (judgement(答案)=judgement(?)) ";
    default: return {};
    }
}

// Case 5 comes back without outer parentheses, so a caller that joins it with "and" must wrap it.
std::string scopeCondition(int stfw, const MemoryScope& memory, std::vector<Value>& params) {
    switch (stfw) {
    case 1: return " (收藏=True)";
    case 2: return " (答题状态=1)";
    case 3: return " (答题状态 is null)";
    case 4: return " (标记=True)";
    case 5: return " (收藏=True) or (标记=True)";
    case kScopeWrongBook:
        // A missed question stays in the wrong book while its run of right answers is below
        // masterCount. With 2, a 连对 of 1 keeps it in and a 连对 of 2 takes it out.
        params.emplace_back(memory.masterCount);
        return " (id in (select 题号 from 记忆状态 where 错过=1 and 连对<?))";
    case kScopeReview:
        // today is a "YYYY-MM-DD" text, so comparing it with 到期 as text follows date order.
        params.emplace_back(memory.today);
        return " (id in (select 题号 from 记忆状态 where 到期<=?))";
    default: return {};
    }
}

namespace {

// A JSON array of texts, for json_each: quotes, backslashes and control characters
// escaped, everything else as it is.
std::string jsonTextArray(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ',';
        out += '"';
        for (const char c : texts[i]) {
            // The cast matters where char is signed: a UTF-8 byte of 0x80 or more would otherwise
            // be negative, pass the < 0x20 test and get escaped.
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out += '\\';
                out += c;
            } else if (byte < 0x20) {
                constexpr char kHex[] = "0123456789abcdef";
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            } else {
                out += c;
            }
        }
        out += '"';
    }
    return out + "]";
}

}  // namespace

std::string chapterCondition(const std::vector<std::string>& chapters, std::vector<Value>& params) {
    if (chapters.empty()) return {};
    params.emplace_back(jsonTextArray(chapters));
    // The whole list travels as one value, however many chapters there are. coalesce lets the
    // empty outline '' match questions whose 纲要 is NULL.
    return " (coalesce(纲要,'') in (select value from json_each(?)))";
}

BoundStatement questionsInOrder(const std::vector<std::int64_t>& ids) {
    std::string list = "[";
    // For example, {5,3} becomes "[5,3]".
    for (size_t i = 0; i < ids.size(); ++i) list += (i ? "," : "") + std::to_string(ids[i]);
    // j.key is the array index, so rows come back in the given order. Ids not in t drop out
    // through the inner join, and a repeated id gives a repeated row.
    return {"select t.* from json_each(?) as j join t on t.id=j.value order by j.key", {Value(list + "]")}};
}

BoundStatement drillSelection(int tmlx, int stfw, const std::string& rightWord, const std::string& wrongWord,
                              bool randomOrder, const std::vector<std::string>& chapters,
                              const MemoryScope& memory) {
    BoundStatement out;
    out.sql = kDrillHead;
    // The type condition is built before the scope because its `?` comes first in the text, and
    // params must follow the same order.
    const std::string type = typeCondition(tmlx, rightWord, wrongWord, out.params);
    const std::string scope = scopeCondition(stfw, memory, out.params);
    if (!type.empty() || !scope.empty() || !chapters.empty()) out.sql += " where";
    if (!type.empty()) {
        out.sql += type;
        // The scope is one whole: "favourite or marked" must not become a third
        // alternative beside the type condition.
        if (!scope.empty()) out.sql += " and (" + scope + ")";
    } else if (!scope.empty()) {
        // With no chapters, the scope stands alone. With chapters, it is wrapped so that case 5's
        // "or" does not bind to the chapter condition.
        out.sql += chapters.empty() ? scope : " (" + scope + ")";
    }
    if (!chapters.empty()) {
        // chapterCondition's text starts with a space, so only "and" is needed here.
        if (!type.empty() || !scope.empty()) out.sql += " and";
        out.sql += chapterCondition(chapters, out.params);
    }
    if (stfw == kScopeReview) {
        // Lowest retrievability first: it falls as the days since the last answer grow
        // against the stability, so the largest ratio leads.
        out.sql += " order by (select (julianday(?)-julianday(date(m.上次,'localtime')))/m.稳定性 from 记忆状态 m "
                   "where m.题号=t.id) desc, id";
        // This value is bound after every condition value because its `?` comes last in the text.
        // For example, 10 days since the last answer at stability 5 gives 2, which ranks ahead of
        // 3 days at stability 5, which gives 0.6.
        out.params.emplace_back(memory.today);
    } else {
        // randomid holds whatever kRandomOrder last wrote.
        out.sql += randomOrder ? " order by randomid" : " order by id";
    }
    return out;
}

BoundStatement gridFiltered(const std::string& text) {
    if (text.empty()) return {kGrid, {}};
    // Numbering the mark ?1 lets one bound value serve all seven like tests. For example, "abc" is
    // tested as '%abc%'.
    std::string like = "'%' || ?1 || '%'";
    // kGrid already has a where clause, so the filter joins it with "and".
    std::string sql = std::string(kGrid) + " and (";
    const char* fields[] = {"题干", "答案", "A", "B", "C", "D", "E"};
    bool first = true;
    for (const char* f : fields) {
        if (!first) sql += " or ";
        sql += std::string("(") + f + " like " + like + ")";
        first = false;
    }
    sql += ")";
    return {sql, {Value(text)}};
}

BoundStatement gridCount(const std::string& text) {
    BoundStatement grid = gridFiltered(text);
    return {"select count(*) from (" + grid.sql + ")", std::move(grid.params)};
}

BoundStatement gridIdsAfter(const std::string& text, std::int64_t afterId, int limit) {
    BoundStatement grid = gridFiltered(text);
    // The filter text is ?1 where there is one; plain marks number on from the last.
    grid.sql = "select id from (" + grid.sql + ") where id>? order by id limit ?";
    grid.params.emplace_back(afterId);
    grid.params.emplace_back(limit);
    return grid;
}

BoundStatement gridIdsSorted(const std::string& text, size_t key, bool descending, std::int64_t offset, int limit) {
    BoundStatement grid = gridFiltered(text);
    // at() throws for a key of 13 or more, so only the listed names reach the text. The trailing
    // id keeps the order of equal keys fixed, so pages do not overlap.
    grid.sql = "select id from (" + grid.sql + ") order by " + kGridSortKeys.at(key) + (descending ? " desc" : "") +
               ",id limit ? offset ?";
    // limit is bound before offset because that is the order of their marks.
    grid.params.emplace_back(limit);
    grid.params.emplace_back(offset);
    return grid;
}

BoundStatement exportFalseJudgements(const std::string& wrongWord) {
    // This is the same text as exportTrueJudgements; only the bound word differs. A word that
    // judgement does not recognise gives NULL, so no row matches.
    return {"select 题干,答案,解析 from t where 题型=2 and judgement(答案)=judgement(?)", {Value(wrongWord)}};
}

BoundStatement exportTrueJudgements(const std::string& rightWord) {
    return {"select 题干,答案,解析 from t where 题型=2 and judgement(答案)=judgement(?)", {Value(rightWord)}};
}

BoundStatement exportGrid(const std::string& text) {
    BoundStatement grid = gridFiltered(text);
    // The grid's filter is kept inside, and its ?1 still binds the one search value.
    grid.sql = "select 题干,答案,解析,A,B,C,D,E,F,收藏,标记,类型,纲要 from (" + grid.sql + ") order by id";
    return grid;
}

BoundStatement countOf(const BoundStatement& selection) {
    // The params are copied because the selection is taken as const.
    return {"select count(*) from (" + selection.sql + ")", selection.params};
}

BoundStatement wordExport(int dtfw, const std::string& rightWord, const std::string& wrongWord,
                          const std::vector<std::string>& chapters) {
    BoundStatement out;
    out.sql = "select * from t\n";
    std::string scope;
    switch (dtfw) {
    case 1: scope = "(收藏=True)"; break;
    case 2: scope = "(答题状态=1)"; break;
    case 3: scope = "(答题状态 is null)"; break;
    case 4: scope = "(标记=True)"; break;
    case 5: scope = "(收藏=True) or (标记=True)"; break;
    // Unlike the drill's scope 6, export scope 6 selects the question-and-answer questions.
    case 6: scope = "(题型=3)"; break;
    case 7: scope = "(题型=1) and (len(答案)=全选数量)"; break;
    case 8: scope = "(题型=2) and (judgement(答案)=judgement(?))"; out.params.emplace_back(rightWord); break;
    case 9: scope = "(题型=2) and (judgement(答案)=judgement(?)) "; out.params.emplace_back(wrongWord); break;
    default: break;
    }
    const std::string chapter = chapterCondition(chapters, out.params);
    // The scope's values were pushed in the switch, before chapterCondition pushes its own,
    // matching their order in the text. The parentheses keep case 5's "or" whole.
    if (!scope.empty() && !chapter.empty())
        out.sql += "where (" + scope + ") and" + chapter + "\n";
    else if (!scope.empty())
        out.sql += "where " + scope + "\n";
    else if (!chapter.empty())
        out.sql += "where" + chapter + "\n";
    // The leading space matters: with no where clause, the text reads "select * from t\n order by
    // ...".
    out.sql += " order by id,纲要,题型";
    return out;
}

BoundStatement wordExportCount(int dtfw, const std::string& rightWord, const std::string& wrongWord,
                               const std::vector<std::string>& chapters) {
    BoundStatement rows = wordExport(dtfw, rightWord, wrongWord, chapters);
    return {"select count(*) from (" + rows.sql + ")", std::move(rows.params)};
}

BoundStatement examCandidates(int scope, const std::vector<std::string>& chapters, const MemoryScope& memory) {
    BoundStatement out;
    out.sql = "select id,题型 from t where 题型 between 0 and 3";
    // The exam's scopes are drill scopes under other numbers: an exam's 错题本 is the drill's.
    const int drillScope = scope == 1 ? kScopeWrongBook : scope == 2 ? 1 : scope == 3 ? 3 : 0;
    const std::string inScope = scopeCondition(drillScope, memory, out.params);
    if (!inScope.empty()) out.sql += " and (" + inScope + ")";
    const std::string inChapters = chapterCondition(chapters, out.params);
    if (!inChapters.empty()) out.sql += " and" + inChapters;
    out.sql += " order by id";
    return out;
}

std::string countQuery(int mode) {
    // For example, -1 or 4 falls back to mode 0, 题型数量.
    if (mode < 0 || mode >= static_cast<int>(kCountQueries.size())) mode = 0;
    return std::string("select * from ") + kCountQueries[static_cast<size_t>(mode)];
}

std::string countViews() {
    // Every view counts the same way; only the grouping keys differ.
    const std::string figures =
        "count(*) as 数量, count(t.答题状态) as 已做, count(case when t.答题状态=1 then 1 end) as 做错, "
        "case when count(t.答题状态)>0 then printf('%.1f%%', "
        "100.0*count(case when t.答题状态=0 then 1 end)/count(t.答题状态)) end as 正确率";
    // The left join keeps types that have no tmlx row, and they show their code.
    const std::string type = "coalesce(tmlx.类型, t.题型) as 题型";
    const std::string outline = "t.纲要 as 纲要";
    const std::string from = " from t left join tmlx on t.题型 = tmlx.编号 ";
    const auto view = [&](const char* name, const std::string& keys, const char* order) {
        // Dropping first lets the whole script run again on a bank that already has the views.
        return std::string("drop view if exists ") + name + ";\ncreate view " + name + " as select " + keys + ", " +
               figures + from + "group by " + order + " order by " + order + ";\n";
    };
    return view(kCountQueries[0], type, "t.题型") + view(kCountQueries[1], outline, "t.纲要") +
           view(kCountQueries[2], type + ", " + outline, "t.题型, t.纲要") +
           view(kCountQueries[3], outline + ", " + type, "t.纲要, t.题型");
}

std::string writeSchemaVersion() { return "pragma user_version=" + std::to_string(kSchemaVersion); }

std::string updateRow(const std::vector<std::string>& fields) {
    std::string sql = "update t set ";
    // Field names go into the text as they are, and the id is bound after every field. For
    // example, {"收藏","标记"} gives "update t set 收藏=?,标记=? where id=?".
    for (size_t i = 0; i < fields.size(); ++i) sql += (i ? "," : "") + fields[i] + "=?";
    return sql + " where id=?";
}

std::string insertRow(const std::vector<std::string>& fields) {
    if (fields.empty()) return "insert into t default values";
    std::string names, marks;
    for (size_t i = 0; i < fields.size(); ++i) {
        names += (i ? "," : "") + fields[i];
        marks += i ? ",?" : "?";
    }
    return "insert into t (" + names + ") values (" + marks + ")";
}

std::string writeMemoryRows(int states) {
    std::string sql = kWriteMemory;
    // kWriteMemory holds one eight-value row. For example, states 3 appends two more rows, for 24
    // values; states 1 or less leaves the single row.
    for (int i = 1; i < states; ++i) sql += ",(?,?,?,?,?,?,?,?)";
    return sql;
}

std::string importRow() {
    // This field order matches kSaveEditedQuestion's ?1 to ?12, so one binding serves both
    // statements.
    return insertRow({"纲要", "题型", "题干", "解析", "答案", "A", "B", "C", "D", "E", "F", "全选数量"});
}

std::string idsOf(const std::string& selection) { return "select id from (" + selection + ")"; }

std::string firstIdOf(const std::string& selection) { return idsOf(selection) + " limit 1"; }

// kGrid joins on tmlx, so only questions of types 0 to 3 appear in the grid.
const char* const kSchema = R"SQL(
create table t (
    id integer primary key autoincrement,
    randomid real,
    纲要 text,
    题型 integer,
    题干 text,
    A text, B text, C text, D text, E text, F text,
    答案 text,
    解析 text,
    收藏 boolean not null default false,
    标记 boolean not null default false,
    答题状态 integer,
    全选数量 integer,
    输入 text,
    乱序方案 text,
    乱序输入 text,
    乱序答案 text
);
create table tmlx (编号 integer primary key, 类型 text);
insert into tmlx values (0, '单选'), (1, '多选'), (2, '判断'), (3, '问答');
)SQL";

// The trigger removes a question's history and memory state with it, so statements that delete
// questions need not touch those tables.
const char* const kAnswerHistorySchema = R"SQL(
create table if not exists 答题记录 (
    id INTEGER PRIMARY KEY,
    题号 INTEGER NOT NULL,
    时间 TEXT NOT NULL,
    评分 INTEGER NOT NULL,
    输入 TEXT,
    用时 INTEGER,
    来源 INTEGER NOT NULL DEFAULT 0
);
create index if not exists 答题记录_题号_时间 on 答题记录 (题号, 时间);
create index if not exists 答题记录_时间 on 答题记录 (时间, 评分);
create index if not exists 答题记录_答错 on 答题记录 (题号) where 评分=1;
create table if not exists 记忆状态 (
    题号 integer primary key,
    次数 integer not null,
    稳定性 real not null,
    难度 real not null,
    上次 text not null,
    到期 text not null,
    错过 integer not null,
    连对 integer not null
);
create index if not exists 记忆状态_到期 on 记忆状态 (到期);
create trigger if not exists 删题连带答题记录 after delete on t begin
    delete from 答题记录 where 题号=old.id;
    delete from 记忆状态 where 题号=old.id;
end;
)SQL";

// 考试答题 is keyed by exam and paper position. The answer, marking and self-marking updates address a
// row by that pair.
const char* const kExamTables = R"SQL(
create table if not exists 考试记录 (
    id integer primary key,
    开始 text not null,
    用时 integer not null default 0,
    交卷 text,
    得分 real,
    满分 real not null,
    及格分 real not null,
    设置 text not null,
    种子 integer not null
);
create table if not exists 考试答题 (
    考试 integer not null,
    序号 integer not null,
    题号 integer not null,
    题型 integer not null,
    分值 real not null,
    纲要 text, 题干 text,
    A text, B text, C text, D text, E text, F text,
    答案 text, 解析 text, 乱序方案 text,
    输入 text, 笔记 text,
    存疑 integer not null default 0,
    用时 integer not null default 0,
    自评 integer,
    得分 real,
    评判 integer,
    primary key (考试, 序号)
);
)SQL";

}  // namespace bramel::statements

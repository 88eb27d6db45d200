// A true/false answer means what its word means, whichever of the four pairs of
// judgement words it was stored in and whichever pair is in force now: the drill judges
// and paints it, the filters 正确判断/错误判断 select it, and the spreadsheet and Word
// exports of those scopes find it. One bank holds a true and a false question stored in
// each pair; every pair in turn is put in force.
#include <gtest/gtest.h>

#include "bank/SpreadsheetExport.h"
#include "drill/DrillSession.h"
#include "support/BankFixture.h"
#include "wordexport/RecordingWord.h"
#include "wordexport/WordExport.h"

using namespace bramel;
using namespace bramel::test;

namespace {

struct Stored {
    std::int64_t id;
    std::string word;
    bool meansTrue;
};

std::string stems(DrillSession& session) {
    std::string out;
    Recordset* set = session.drillSet();
    for (int n = 1; n <= set->recordCount(); ++n) {
        EXPECT_TRUE(set->moveTo(n));
        out += (out.empty() ? "" : ",") + set->field("题干").toText();
    }
    return out;
}

}  // namespace

TEST(JudgementByMeaning, EveryPairInForceJudgesFiltersAndExportsAnswersStoredInEveryPair) {
    BankFixture bank;
    std::vector<Stored> stored;
    for (size_t pair = 0; pair < kRightWords.size(); ++pair) {
        for (const bool truth : {true, false}) {
            const std::string word = truth ? kRightWords[pair] : kWrongWords[pair];
            stored.push_back({bank.add({"", 2, word, {}, word, ""}), word, truth});
        }
    }
    bank.add({"", 0, "choice", {"a", "b", "c"}, "A", ""});
    const std::string trueStems = "对,正确,Y,√", falseStems = "错,错误,N,×";

    for (size_t inForce = 0; inForce < kRightWords.size(); ++inForce) {
        const std::string rightWord = kRightWords[inForce], wrongWord = kWrongWords[inForce];
        SCOPED_TRACE("in force: " + rightWord + "/" + wrongWord);
        DisplaySettings settings;
        settings.rightWord = rightWord;
        settings.wrongWord = wrongWord;
        settings.skip = false;

        DrillSession session(*bank.db);
        settings.tmlx = 8;
        ASSERT_TRUE(session.start(settings));
        EXPECT_EQ(stems(session), trueStems);
        settings.tmlx = 9;
        ASSERT_TRUE(session.start(settings));
        EXPECT_EQ(stems(session), falseStems);

        for (const int dtfw : {8, 9}) {
            WordExportSettings word;
            word.dtfw = dtfw;
            RecordingWord document;
            const Result<int> written = exportQuestions(*bank.db, word, rightWord, wrongWord, document);
            ASSERT_TRUE(written) << written.message();
            EXPECT_EQ(*written, 4) << "Word export scope " << dtfw;
        }
        for (const ExportKind kind : {ExportKind::TrueJudgements, ExportKind::FalseJudgements}) {
            ExportRequest request;
            request.kind = kind;
            request.fileName = bank.dir.file("judgements.xlsx");
            request.rightWord = rightWord;
            request.wrongWord = wrongWord;
            const Result<int> written = exportSheet(*bank.db, request);
            ASSERT_TRUE(written) << written.message();
            EXPECT_EQ(*written, 4);
        }

        // Answering "true" (row A) on every true/false question.
        settings.tmlx = 2;
        ASSERT_TRUE(session.start(settings));
        for (const Stored& q : stored) {
            SCOPED_TRACE("stored: " + q.word);
            ASSERT_TRUE(session.jumpTo(static_cast<int>(&q - stored.data()) + 1));
            EXPECT_EQ(session.view().rows[0].caption, rightWord);
            EXPECT_EQ(session.view().rows[1].caption, wrongWord);
            ASSERT_TRUE(session.AClick(1));
            const QuestionView& v = session.view();
            EXPECT_EQ(v.rows[0].paint, q.meansTrue ? drill::RowPaint::Correct : drill::RowPaint::Error);
            EXPECT_EQ(v.rows[1].paint, q.meansTrue ? drill::RowPaint::Background : drill::RowPaint::Correct);
            EXPECT_EQ(v.answerShown, !q.meansTrue);
            EXPECT_EQ(v.answerCaption, "正确答案：" + (q.meansTrue ? rightWord : wrongWord));
            const auto row = bank.db->rows("select 答题状态,答案,输入 from t where id=?", {Value(q.id)});
            ASSERT_TRUE(row);
            EXPECT_EQ((*row)[0][0].toInt(), q.meansTrue ? 0 : 1);
            EXPECT_EQ((*row)[0][1].toText(), q.word);  // the stored word stays as it is
            EXPECT_EQ((*row)[0][2].toText(), rightWord);
        }
        // Shown again, an answered question shows the same judgement.
        ASSERT_TRUE(session.jumpTo(1));
        EXPECT_EQ(session.view().rows[0].paint, drill::RowPaint::Correct);
        EXPECT_FALSE(session.view().answerShown);
    }
}

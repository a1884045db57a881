#include "core/util/noticegatherer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

// Records every window it is asked to show.
struct Windows : Prompter {
    struct Shown {
        Kind kind;
        Buttons buttons;
        std::string text;
    };
    std::vector<Shown> shown;
    Answer answer = Answer::Yes;
    Answer ask(Kind kind, Buttons buttons, const std::string &text) override
    {
        shown.push_back({kind, buttons, text});
        return buttons == Buttons::Ok ? Answer::Ok : answer;
    }
};

TEST(NoticeGatherer, NoticesGoWithTheNextQuestionAndTheRestIntoOneList)
{
    Windows w;
    {
        NoticeGatherer g(w);
        g.warning("参照したデータと保険料率等が違う可能性があります。");
        g.information("平成24年以前のデータは計算を行いません。");
        EXPECT_TRUE(w.shown.empty()); // held back
        EXPECT_EQ(g.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, "料率を変えますか？"),
                  Prompter::Answer::Yes);
        ASSERT_EQ(w.shown.size(), 1u);
        EXPECT_EQ(w.shown[0].buttons, Prompter::Buttons::YesNo);
        EXPECT_EQ(w.shown[0].text, "お知らせ（2件）\r\r■ 参照したデータと保険料率等が違う可能性があります。"
                                   "\r\r■ 平成24年以前のデータは計算を行いません。"
                                   "\r\r――――――――――――――――――――\r料率を変えますか？");
        // A question without notices before it is asked as it is.
        g.ask(Prompter::Kind::Confirmation, Prompter::Buttons::YesNo, "介護保険料を徴収しますか？");
        EXPECT_EQ(w.shown.back().text, "介護保険料を徴収しますか？");
        g.information("下記の社員は等級を設定して下さい。\r　【山田】");
        g.information("もう一つ");
    }
    // What remained when the opening ended: one window listing both.
    ASSERT_EQ(w.shown.size(), 3u);
    EXPECT_EQ(w.shown[2].kind, Prompter::Kind::Information);
    EXPECT_EQ(w.shown[2].buttons, Prompter::Buttons::Ok);
    EXPECT_EQ(w.shown[2].text.rfind("お知らせ（2件）", 0), 0u);
}

TEST(NoticeGatherer, ErrorsAreShownAtOnceAfterWhatWasHeld)
{
    Windows w;
    NoticeGatherer g(w);
    g.warning("注意");
    g.error("読めません。");
    ASSERT_EQ(w.shown.size(), 2u);
    EXPECT_EQ(w.shown[0].text, "注意"); // a single notice is shown as it is
    EXPECT_EQ(w.shown[0].kind, Prompter::Kind::Warning);
    EXPECT_EQ(w.shown[1].kind, Prompter::Kind::Error);
    g.flush();
    EXPECT_EQ(w.shown.size(), 2u);
}

} // namespace
} // namespace orv

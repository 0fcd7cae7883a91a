// The best scores: the table's text, where a game goes in it, and keeping one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/best_scores.h"

namespace {

namespace fs = std::filesystem;

std::vector<app::BestScore> table_of(std::initializer_list<int> scores)
{
    std::vector<app::BestScore> t;
    int n = 0;
    for (int s : scores)
        t.push_back({s, "2026-01-02 03:04:05", std::string("g").append(std::to_string(n++)).append(".pgr")});
    return t;
}

TEST(BestScoreTable, ReadsBackWhatItWrites)
{
    for (const auto& t : {table_of({}), table_of({7}), table_of({9, 9, 3, 0}), table_of({10, 9, 8, 7, 6, 5, 4, 3, 2, 1})})
        EXPECT_EQ(app::parse_scores(app::format_scores(t)), t);
}

TEST(BestScoreTable, DamageIsNoTable)
{
    const std::string good = app::format_scores(table_of({5, 3}));
    const std::string header = good.substr(0, good.find('\n') + 1);
    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c : {
             Case{"empty", ""},
             Case{"no header", "5\t2026-01-02 03:04:05\tg.pgr\n"},
             Case{"cut short", good.substr(0, good.size() - 3)},
             Case{"no tabs", header + "5 2026-01-02 03:04:05 g.pgr\n"},
             Case{"a score not a number", header + "five\t2026-01-02 03:04:05\tg.pgr\n"},
             Case{"a negative score", header + "-1\t2026-01-02 03:04:05\tg.pgr\n"},
             Case{"a short date", header + "5\t2026-01-02\tg.pgr\n"},
             Case{"a replay elsewhere", header + "5\t2026-01-02 03:04:05\t../g.pgr\n"},
             Case{"no replay", header + "5\t2026-01-02 03:04:05\t\n"},
             Case{"worst first", header + "3\t2026-01-02 03:04:05\ta.pgr\n5\t2026-01-02 03:04:05\tb.pgr\n"},
             Case{"eleven", app::format_scores(table_of({11, 10, 9, 8, 7, 6, 5, 4, 3, 2})) + "1\t2026-01-02 03:04:05\tk.pgr\n"},
         })
        EXPECT_EQ(app::parse_scores(c.text), std::nullopt) << c.name;
}

// The one rule the desktop's table and the page's list are ordered by.
TEST(BestOrder, BestFirstATieTheOlderFirstTenAtMost)
{
    struct Case {
        const char* name;
        std::vector<app::Game> games;
        std::vector<std::size_t> order;
    };
    const Case cases[] = {
        {"none", {}, {}},
        {"best first", {{3, 0}, {9, 1}, {5, 2}}, {1, 2, 0}},
        {"a tie the older first", {{4, 20}, {4, 10}, {7, 30}, {4, 15}}, {2, 1, 3, 0}},
        {"equal in all, as given", {{2, 5}, {2, 5}}, {0, 1}},
        {"ten at most, the newest tie out", {{10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {1, 1}},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"ten at most, the worst out", {{1, 0}, {10, 0}, {9, 0}, {8, 0}, {7, 0}, {6, 0}, {5, 0}, {4, 0}, {3, 0}, {2, 0}, {2, 1}},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::best_order(c.games), c.order) << c.name;
}

TEST(BestScoreTable, TheScoreLineGivesTheScore)
{
    EXPECT_EQ(app::score_in("Your Score: 12\n"), 12);
    EXPECT_EQ(app::score_in("Your Score: 0\n"), 0);
    EXPECT_EQ(app::score_in(""), std::nullopt);
    EXPECT_EQ(app::score_in("Your Score: x\n"), std::nullopt);
}

class KeepScore : public testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("pengorm-scores-" + std::to_string(::getpid())) / "pengorm";
        fs::remove_all(dir_.parent_path());
    }
    void TearDown() override
    {
        fs::remove_all(dir_.parent_path());
    }
    std::vector<app::BestScore> table() const
    {
        std::ifstream in(dir_ / app::scores_name);
        std::stringstream s;
        s << in.rdbuf();
        return app::parse_scores(s.str()).value_or(std::vector<app::BestScore>{});
    }
    static std::vector<std::uint8_t> replay(int n) { return {static_cast<std::uint8_t>(n), 'R'}; }
    fs::path dir_;
    const std::time_t t0_ = 1'800'000'000;
};

TEST_F(KeepScore, KeepsTheTenBestWithTheirReplays)
{
    const int scores[] = {4, 9, 4, 1, 7, 3, 8, 2, 6, 5, 0, 10};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(app::keep_score(dir_, replay(i), scores[i], t0_ + i), std::vector<std::string>{});
    const auto t = table();
    std::vector<int> kept;
    for (const auto& b : t)
        kept.push_back(b.score);
    EXPECT_EQ(kept, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 4, 3, 2}));
    // each with its own replay, the earlier of the two 4s first; the 1 and the 0 gone with theirs
    for (const auto& b : t) {
        std::ifstream in(dir_ / b.replay, std::ios::binary);
        const int game = in.get();
        EXPECT_EQ(scores[game], b.score) << b.replay;
    }
    EXPECT_LT(t[6].date, t[7].date);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        files += e.path().extension() == ".pgr";
    EXPECT_EQ(files, 10u);
}

// The same five games as the page's test_five_games_are_listed_in_the_order_the_desktops_table_keeps_them.
TEST_F(KeepScore, FiveGamesInTheOrderThePageListsThem)
{
    const int scores[] = {3, 5, 3, 0, 5};
    for (int game = 0; game < 5; ++game)
        EXPECT_EQ(app::keep_score(dir_, replay(game), scores[game], t0_ + game), std::vector<std::string>{});
    std::vector<int> games;
    for (const auto& b : table()) {
        std::ifstream in(dir_ / b.replay, std::ios::binary);
        games.push_back(in.get());
    }
    EXPECT_EQ(games, (std::vector<int>{1, 4, 0, 2, 3}));
}

TEST_F(KeepScore, TwoGamesInOneSecondKeepTwoReplays)
{
    app::keep_score(dir_, replay(1), 3, t0_);
    app::keep_score(dir_, replay(2), 5, t0_);
    const auto t = table();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].replay, t[1].replay);
    EXPECT_EQ(t[0].date, t[1].date);
}

TEST_F(KeepScore, ADamagedTableIsSetAsideAndANewOneBegun)
{
    fs::create_directories(dir_);
    std::ofstream(dir_ / app::scores_name) << "my notes\n";
    const auto said = app::keep_score(dir_, replay(1), 3, t0_);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("was damaged: set aside as"), std::string::npos) << said[0];
    EXPECT_EQ(table().size(), 1u);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().starts_with("scores.txt.damaged-")) {
            std::ifstream in(e.path());
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line, "my notes");
            ++aside;
        }
    EXPECT_EQ(aside, 1);
}

TEST_F(KeepScore, NowhereToWriteIsOneLine)
{
    EXPECT_EQ(app::keep_score(std::nullopt, replay(1), 3, t0_).size(), 1u);
    // a file where the directory would go: no directory can be made, even by root
    fs::create_directories(dir_.parent_path());
    std::ofstream(dir_) << "";
    const auto said = app::keep_score(dir_ / "pengorm", replay(1), 3, t0_);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find((dir_ / "pengorm").string()), std::string::npos) << said[0];

    // a table that is a directory cannot be read, and is left as it is
    fs::remove(dir_);
    fs::create_directories(dir_ / app::scores_name);
    const auto unread = app::keep_score(dir_, replay(1), 3, t0_);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_NE(unread[0].find("not a regular file"), std::string::npos) << unread[0];
    EXPECT_TRUE(fs::is_directory(dir_ / app::scores_name));
}

TEST_F(KeepScore, PrintsBestFirstWithRankDateAndFile)
{
    app::keep_score(dir_, replay(1), 3, t0_);
    app::keep_score(dir_, replay(2), 12, t0_ + 60);
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    EXPECT_EQ(app::print_scores(dir_, out), 0);
    std::fclose(out);
    const auto t = table();
    const std::string expected = " 1     12  " + t[0].date + "  " + (dir_ / t[0].replay).string() + "\n" + " 2      3  "
                                 + t[1].date + "  " + (dir_ / t[1].replay).string() + "\n";
    EXPECT_EQ(std::string(text, size), expected);
    std::free(text);
}

}  // namespace

// The best scores: the table's text, where a game goes in it, and keeping one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cstdio>
#include <sstream>

#include "app/best_scores.h"

namespace {

namespace fs = std::filesystem;

// One row for each score, in the order given, all with one date: table_of({5, 3}) is 5 with
// g0.pgr, then 3 with g1.pgr. Parsing puts rows best first, so a table meant to read back equal
// has to be given best first.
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
    // No rows, one row, a tie with a score of 0, and a full table of ten. The two 9s share a date
    // too, so nothing but their place in the text tells which goes first.
    for (const auto& t : {table_of({}), table_of({7}), table_of({9, 9, 3, 0}), table_of({10, 9, 8, 7, 6, 5, 4, 3, 2, 1})}) {
        const app::ReadScores read = app::parse_scores(app::format_scores(t));
        EXPECT_EQ(read.table, t);
        EXPECT_TRUE(read.damaged.empty());
    }
}

// Each line is read for itself: one that does not read is set aside alone.
TEST(BestScoreTable, ALineThatDoesNotReadIsSetAsideAndTheRestKept)
{
    const std::string good = app::format_scores(table_of({5, 3}));
    // The header is cut from formatted text, its newline included, so the cases below do not spell
    // it out a second time.
    const std::string header = good.substr(0, good.find('\n') + 1);
    // The same two rows as in good, written by hand, so a change in the row format shows up here.
    const std::string five = "5\t2026-01-02 03:04:05\tg0.pgr\n", three = "3\t2026-01-02 03:04:05\tg1.pgr\n";
    struct Case {
        const char* name;
        std::string text;
        std::vector<int> kept;
        std::vector<std::string> damaged;
    };
    // Damaged lines are expected back without their newline. "cut short" drops the last three
    // characters, "gr" and the newline, so the second row ends in "g1.p" and is set aside while
    // the 5 stays. Text without a header still reads.
    const Case cases[] = {
        {"empty", "", {}, {}},
        {"no header", five + three, {5, 3}, {}},
        {"cut short", good.substr(0, good.size() - 3), {5}, {"3\t2026-01-02 03:04:05\tg1.p"}},
        {"no tabs", header + five + "5 2026-01-02 03:04:05 g.pgr\n", {5}, {"5 2026-01-02 03:04:05 g.pgr"}},
        {"a score not a number", header + "three\t2026-01-02 03:04:05\tg.pgr\n" + five, {5}, {"three\t2026-01-02 03:04:05\tg.pgr"}},
        {"a negative score", header + "-1\t2026-01-02 03:04:05\tg.pgr\n", {}, {"-1\t2026-01-02 03:04:05\tg.pgr"}},
        {"a short date", header + "5\t2026-01-02\tg.pgr\n" + three, {3}, {"5\t2026-01-02\tg.pgr"}},
        {"a replay elsewhere", header + "5\t2026-01-02 03:04:05\t../g.pgr\n", {}, {"5\t2026-01-02 03:04:05\t../g.pgr"}},
        {"no replay", header + "5\t2026-01-02 03:04:05\t\n", {}, {"5\t2026-01-02 03:04:05\t"}},
        {"worst first: put in order", header + three + five, {5, 3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const app::ReadScores read = app::parse_scores(c.text);
        // Only the scores are compared here; the whole rows are compared in the round trip above.
        std::vector<int> kept;
        for (const auto& b : read.table)
            kept.push_back(b.score);
        EXPECT_EQ(kept, c.kept);
        EXPECT_EQ(read.damaged, c.damaged);
    }
}

// The one rule the desktop's table and the page's list are ordered by.
TEST(BestOrder, BestFirstATieTheOlderFirstTenAtMost)
{
    struct Case {
        const char* name;
        std::vector<app::Game> games;
        std::vector<std::size_t> order;
    };
    // A game is its score and then its time; the answer is indexes into the list given, not the
    // games themselves. In the tie case the 7 at index 2 leads, then the 4s by times 10, 15 and
    // 20, which are indexes 1, 3 and 0.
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
    // A score of 0 is an answer and must stay distinct from no score at all.
    EXPECT_EQ(app::score_in("Your Score: 0\n"), 0);
    EXPECT_EQ(app::score_in(""), std::nullopt);
    EXPECT_EQ(app::score_in("Your Score: x\n"), std::nullopt);
}

// Gives each test a score directory that does not exist yet, so the first keep_score has to make
// it. The helpers read the results back from disk, not from what keep_score returns.
class KeepScore : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running side by side apart. The second level leaves a
        // parent that the tests can remove whole, or fill with a file in the directory's place.
        dir_ = fs::temp_directory_path() / ("pengorm-scores-" + std::to_string(::getpid())) / "pengorm";
        fs::remove_all(dir_.parent_path());
    }
    void TearDown() override
    {
        fs::remove_all(dir_.parent_path());
    }
    // Reads the file afresh at each call. A file that is not there gives empty text, and so an
    // empty table.
    std::vector<app::BestScore> table() const
    {
        std::ifstream in(dir_ / app::scores_name);
        std::stringstream s;
        s << in.rdbuf();
        return app::parse_scores(s.str()).table;
    }
    // The first byte is the game's number, which lets a test tell from a kept file which game it
    // came from.
    static std::vector<std::uint8_t> replay(int n) { return {static_cast<std::uint8_t>(n), 'R'}; }
    // --scores: its status, and its lines on stdout and stderr.
    struct Listed {
        int status;
        std::vector<std::string> out, err;
    };
    Listed listed() const
    {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        // Braced initialisers run from left to right, so print_scores has written both files
        // before lines() reads them. Plain function arguments would give no such order.
        Listed l{app::print_scores(dir_, out, err), lines(out), lines(err)};
        std::fclose(out);
        std::fclose(err);
        return l;
    }
    static std::vector<std::string> lines(std::FILE* f)
    {
        // The printing left the position at the end of the file, so reading starts by going back.
        std::rewind(f);
        std::vector<std::string> all;
        std::string line;
        // c is an int so that EOF stays distinct from a byte of 255. A line is added at its
        // newline, so a last line without one is not returned.
        for (int c; (c = std::fgetc(f)) != EOF;) {
            if (c != '\n') {
                line += static_cast<char>(c);
                continue;
            }
            all.push_back(line);
            line.clear();
        }
        return all;
    }
    fs::path dir_;
    // A fixed time, so dates and the order of ties do not depend on when the test runs.
    const std::time_t t0_ = 1'800'000'000;
};

TEST_F(KeepScore, KeepsTheTenBestWithTheirReplays)
{
    // Twelve games for ten places. The first ten fill the table, the 0 does not get in, and the 10
    // pushes out the 1.
    const int scores[] = {4, 9, 4, 1, 7, 3, 8, 2, 6, 5, 0, 10};
    // Each game is one second after the last, which makes the first 4 older than the second. An
    // empty answer means keep_score had nothing to tell the player.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(app::keep_score(dir_, replay(i), scores[i], t0_ + i), std::vector<std::string>{});
    const auto t = table();
    std::vector<int> kept;
    for (const auto& b : t)
        kept.push_back(b.score);
    EXPECT_EQ(kept, (std::vector<int>{10, 9, 8, 7, 6, 5, 4, 4, 3, 2}));
    // each with its own replay, the earlier of the two 4s first; the 1 and the 0 gone with theirs
    for (const auto& b : t) {
        // The replay's first byte is the index into scores, so a row paired with another game's
        // file shows as a wrong score.
        std::ifstream in(dir_ / b.replay, std::ios::binary);
        const int game = in.get();
        EXPECT_EQ(scores[game], b.score) << b.replay;
    }
    // Rows 6 and 7 are the two 4s. The dates are written year first, so comparing them as text
    // compares them in time.
    EXPECT_LT(t[6].date, t[7].date);
    // A game that leaves the table must take its file along, or twelve would be counted here.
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
    // The 5s are games 1 and 4, the 3s are games 0 and 2, and the 0 is game 3; within each tie the
    // older game comes first.
    EXPECT_EQ(games, (std::vector<int>{1, 4, 0, 2, 3}));
}

TEST_F(KeepScore, TwoGamesInOneSecondKeepTwoReplays)
{
    // Both games get the very same time, so a replay name made from the time alone would let the
    // second overwrite the first.
    app::keep_score(dir_, replay(1), 3, t0_);
    app::keep_score(dir_, replay(2), 5, t0_);
    const auto t = table();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_NE(t[0].replay, t[1].replay);
    EXPECT_EQ(t[0].date, t[1].date);
}

// Nine good games and one damaged line: the nine stay, in --scores and after
// the next game, and the one line alone goes aside, said once.
TEST_F(KeepScore, ADamagedLineIsSetAsideAloneAndTheNineGoodGamesStay)
{
    fs::create_directories(dir_);
    std::string text = app::format_scores(table_of({9, 8, 7, 6, 5, 4, 3, 2, 1}));
    // The damaged line goes in straight after the header, ahead of the good rows, so a reader that
    // stopped at it would lose all nine.
    text.insert(text.find('\n') + 1, "three\t2026-01-02 03:04:05\tg9.pgr\n");
    std::ofstream(dir_ / app::scores_name) << text;
    for (int n = 0; n < 9; ++n) {
        std::string name = "g";  // appended, not added up: GCC 12's Release build warns of a false overflow in operator+
        name.append(std::to_string(n)).append(".pgr");
        std::ofstream(dir_ / name) << "R";
    }

    // Listing comes before the next game on purpose: it may report the line but must leave it in
    // place, or keep_score below would find nothing to set aside.
    const Listed before = listed();
    EXPECT_EQ(before.status, 0);
    EXPECT_EQ(before.out.size(), 9u);
    EXPECT_EQ(before.err, (std::vector<std::string>{
                              "pengorm: " + (dir_ / app::scores_name).string() +
                              ": 1 line does not read (the next game sets it aside)"}));

    // Nine good rows leave one place free, so even a score of 0 gets in.
    const auto said = app::keep_score(dir_, replay(1), 0, t0_);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].starts_with((dir_ / app::scores_name).string() + ": 1 line does not read: set aside in ")) << said[0];
    std::vector<int> kept;
    for (const auto& b : table())
        kept.push_back(b.score);
    EXPECT_EQ(kept, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename().string().starts_with("scores.txt.damaged-")) {
            std::ifstream in(e.path());
            std::stringstream s;
            s << in.rdbuf();
            // The line is kept byte for byte with its newline, and nothing else goes into the
            // file.
            EXPECT_EQ(s.str(), "three\t2026-01-02 03:04:05\tg9.pgr\n");
            ++aside;
        }
    EXPECT_EQ(aside, 1);
    // said once: the table is whole again
    EXPECT_EQ(app::keep_score(dir_, replay(2), 0, t0_ + 1), std::vector<std::string>{});
    EXPECT_TRUE(listed().err.empty());
}

TEST_F(KeepScore, NowhereToWriteIsOneLine)
{
    EXPECT_EQ(app::keep_score(std::nullopt, replay(1), 3, t0_).size(), 1u);
    // a file where the directory would go: no directory can be made, even by root
    fs::create_directories(dir_.parent_path());
    // With a plain file at dir_, no path below it can be made.
    std::ofstream(dir_) << "";
    const auto said = app::keep_score(dir_ / "pengorm", replay(1), 3, t0_);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find((dir_ / "pengorm").string()), std::string::npos) << said[0];

    // a table that is a directory cannot be read, and is left as it is
    fs::remove(dir_);
    // Makes dir_ as well as a directory under the table's own name.
    fs::create_directories(dir_ / app::scores_name);
    const auto unread = app::keep_score(dir_, replay(1), 3, t0_);
    ASSERT_EQ(unread.size(), 1u);
    EXPECT_NE(unread[0].find("not a regular file"), std::string::npos) << unread[0];
    EXPECT_TRUE(fs::is_directory(dir_ / app::scores_name));

    // nor is one whose read fails (its first page is no memory of ours): never taken for an empty table
    fs::remove(dir_ / app::scores_name);
    fs::create_symlink("/proc/self/mem", dir_ / app::scores_name);
    const std::string failed = (dir_ / app::scores_name).string() + ": Input/output error";
    EXPECT_EQ(app::keep_score(dir_, replay(1), 3, t0_), std::vector<std::string>{"no best score kept: " + failed});
    // The link is still there: a failed read must not end in a new table written over the old one.
    EXPECT_TRUE(fs::is_symlink(dir_ / app::scores_name));
    const Listed listed_unread = listed();
    // A table that cannot be read fails the listing, where a damaged line left the status at 0.
    EXPECT_EQ(listed_unread.status, 1);
    EXPECT_EQ(listed_unread.err, std::vector<std::string>{"pengorm: " + failed});
}

TEST_F(KeepScore, PrintsBestFirstWithRankDateAndFileAndSaysWhichReplayIsGone)
{
    // The worse game is played first, so the listing's order has to come from the scores and not
    // from the order of play.
    app::keep_score(dir_, replay(1), 3, t0_);
    app::keep_score(dir_, replay(2), 12, t0_ + 60);
    const auto t = table();
    const Listed both = listed();
    EXPECT_EQ(both.status, 0);
    // Rank and score are aligned to the right: the 12 and the 3 both end in the ninth column.
    EXPECT_EQ(both.out, (std::vector<std::string>{" 1     12  " + t[0].date + "  " + (dir_ / t[0].replay).string(),
                                                  " 2      3  " + t[1].date + "  " + (dir_ / t[1].replay).string()}));
    EXPECT_TRUE(both.err.empty());
    fs::remove(dir_ / t[1].replay);
    const Listed gone = listed();
    // A missing replay changes its own row alone; the score stays listed.
    EXPECT_EQ(gone.out[0], both.out[0]);
    EXPECT_EQ(gone.out[1], both.out[1] + "  (its replay file is gone)");
}

}  // namespace

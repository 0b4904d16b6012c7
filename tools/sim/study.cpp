// Planning a study, its files, and the table of what its games came to.
//
// Sections: [plan] [settings] [games] [table] [pages] [lists]
#include "tools/sim/study.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/levelcatalogue.h"
#include "tools/bot/report.h"
#include "tools/sim/tune.h"

namespace sim {

namespace {

// Expands a study's settings into a numbered list of games, each with a seed mixed from its level,
// mode and game number, and turns the played games into files. plan fixes the numbers, the seeds
// and which games are checked; readGames builds the same plan again and accepts a games list only
// where its lines match. writeStudy sorts the records by number, sums them into a Row for each
// level, mode and bot, and writes the results through writeFile. Seeds and order rest on the
// settings alone, so the games of separate shards can be joined. Changing the mixing changes the
// seeds, and lists written before then no longer match.
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

// Indexed by the number of the outcome, so the order must follow bot::Outcome. These words are
// stored in games.csv and read back from it, so renaming one makes existing lists unreadable.
const char* const kOutcomes[] = {"won", "outofswaps", "outoftime", "gaveup", "stuck", "fault"};

const char* outcomeToken(bot::Outcome o) { return kOutcomes[static_cast<int>(o)]; }
bool outcomeFrom(const std::string& t, bot::Outcome& o) {
  // The bound must equal the length of kOutcomes: a name added there needs this number raised as
  // well.
  for (int i = 0; i < 6; ++i) {
    if (t == kOutcomes[i]) {
      o = static_cast<bot::Outcome>(i);
      return true;
    }
  }
  return false;
}

// Writes to a neighbouring ".part" file first and then renames it, so a failed write leaves an
// earlier file of that name as it was. The error pointer may be null. After a failure the ".part"
// file can stay behind.
bool writeFile(const std::filesystem::path& file, const std::string& text, std::string* error) {
  const std::filesystem::path part = file.string() + ".part";
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing here makes a write error show before the rename puts the new text in place of the
    // old.
    if (!out.flush()) {
      if (error) *error = "cannot write " + part.string();
      return false;
    }
  }
  std::error_code ec;
  // The inner block has closed the stream by now, so the whole text is in the file before it takes
  // its final name.
  std::filesystem::rename(part, file, ec);
  if (ec) {
    if (error) *error = "cannot write " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Rounds to a set number of decimals so that the tables have a steady form: 0.23659 with 4 digits
// gives "0.2366". Text longer than the buffer is cut, not overrun.
std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

// [plan] -----------------------------------------------------------------------------------------

std::vector<Planned> plan(const Settings& s, bool mine) {
  // Nests level, mode, bot and game, with the game running fastest. With 2 bots and 10 games, the
  // first mode of the first level takes numbers 0 to 19 and the next mode starts at 20. Reordering
  // the loops or the settings' lists renumbers the games and moves them between shards.
  std::vector<Planned> out;
  long index = 0;
  for (int level : s.levels) {
    for (int mode : s.modes) {
      for (bot::BotKind b : s.bots) {
        for (int g = 0; g < s.games; ++g, ++index) {
          // Shards count from 1 and take every shards-th game: shard 2 of 3 plays numbers 1, 4, 7
          // and so on. The index grows for skipped games too, so a game has the same number in
          // whichever shard it is planned.
          if (mine && index % s.shards != s.shard - 1) continue;
          Planned p;
          p.index = index;
          p.level = level;
          p.mode = mode;
          p.bot = b;
          p.game = g;
          // Every bot meets the same boards: the seed follows the level, the mode and the game.
          const uint64_t key = mix(mix(mix(s.seed) ^ static_cast<uint64_t>(level)) ^
                                   static_cast<uint64_t>(mode) << 8) ^
                               static_cast<uint64_t>(g) << 16;
          // The shift drops one bit, which keeps the seed below 2^63, so it also fits a signed
          // 64-bit number.
          p.seed = mix(key) >> 1;
          // The bot enters this key but not the seed, so the bots share boards while the games
          // picked for checking differ between them. The shift binds tighter than the exclusive
          // or, so only the bot's number is moved up.
          const uint64_t pickKey = mix(key ^ (static_cast<uint64_t>(b) + 1) << 40);
          // Game 0 of each level, mode and bot is checked whenever checking is on, and about one
          // in s.verify of the others. A value of 1 checks all of them, since any remainder by 1
          // is 0, and 0 checks none; testing for that first also avoids a division by zero.
          p.verify = s.verify > 0 && (g == 0 || pickKey % static_cast<uint64_t>(s.verify) == 0);
          out.push_back(p);
        }
      }
    }
  }
  return out;
}

// Leaves the script unset, so playRules builds the real bot from these options. A replay sets the
// script itself.
GamePlan planOf(const Settings& s, const Planned& p) {
  GamePlan g;
  g.level = p.level;
  g.mode = p.mode;
  g.bot = p.bot;
  g.seed = p.seed;
  g.options = s.options;
  g.maxMoves = s.maxMoves;
  g.thinkMs = s.thinkMs;
  return g;
}

// [settings] -------------------------------------------------------------------------------------

std::string settingsJson(const Settings& s) {
  // The ordered form keeps the keys in the order they are added here, so equal settings give equal
  // text.
  nlohmann::ordered_json j;
  j["levels"] = s.levels;
  j["modes"] = s.modes;
  std::vector<std::string> bots;
  for (bot::BotKind b : s.bots) bots.emplace_back(bot::botName(b));
  j["bots"] = bots;
  j["games"] = s.games;
  j["seed"] = s.seed;
  j["verify"] = s.verify;
  j["maxMoves"] = s.maxMoves;
  j["thinkMs"] = s.thinkMs;
  j["lookahead"] = {{"plies", s.options.lookahead.plies},
                    {"breadth", s.options.lookahead.breadth},
                    {"samples", s.options.lookahead.samples}};
  j["mcts"] = {{"rollouts", s.options.rollouts},
               {"millis", s.options.millis},
               {"depth", s.options.depth},
               {"tournament", s.options.tournament}};
  // Stored as one string, such as "2/3" for the second of three shards, which readSettings takes
  // apart again.
  j["shard"] = std::to_string(s.shard) + "/" + std::to_string(s.shards);
  // Left out when empty; readSettings then falls back to an empty string, so the two forms mean
  // the same.
  if (!s.catalogue.empty()) j["catalogue"] = s.catalogue;
  return j.dump(2) + "\n";
}

// Fills s field by field, so after a false return it may hold a mix of old and new values and
// should not be used. The keys must match those of settingsJson.
bool readSettings(const std::filesystem::path& file, Settings& s, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  // A syntax error, a missing key and a value of the wrong type all arrive as exceptions, as do
  // the checks below, so one handler reports them with the file's name.
  try {
    const nlohmann::json j = nlohmann::json::parse(in);
    s.levels = j.at("levels").get<std::vector<int>>();
    s.modes = j.at("modes").get<std::vector<int>>();
    s.bots.clear();
    for (const auto& b : j.at("bots")) {
      bot::BotKind k{};
      if (!bot::botFrom(b.get<std::string>(), k)) throw std::runtime_error("an unknown bot");
      s.bots.push_back(k);
    }
    s.games = j.at("games").get<int>();
    s.seed = j.at("seed").get<uint64_t>();
    s.verify = j.at("verify").get<int>();
    s.maxMoves = j.at("maxMoves").get<int>();
    s.thinkMs = j.at("thinkMs").get<int>();
    s.options.lookahead.plies = j.at("lookahead").at("plies").get<int>();
    s.options.lookahead.breadth = j.at("lookahead").at("breadth").get<int>();
    s.options.lookahead.samples = j.at("lookahead").at("samples").get<int>();
    s.options.rollouts = j.at("mcts").at("rollouts").get<int>();
    s.options.millis = j.at("mcts").at("millis").get<int>();
    s.options.depth = j.at("mcts").at("depth").get<int>();
    s.options.tournament = j.at("mcts").at("tournament").get<int>();
    s.catalogue = j.value("catalogue", std::string());
    const std::string shard = j.at("shard").get<std::string>();
    // plan divides by the shard count, so it must be at least 1, and a shard outside 1 to shards
    // would match no game.
    if (std::sscanf(shard.c_str(), "%d/%d", &s.shard, &s.shards) != 2 || s.shards < 1 ||
        s.shard < 1 || s.shard > s.shards || s.games < 1) {
      throw std::runtime_error("a bad shard or game count");
    }
  } catch (const std::exception& e) {
    if (error) *error = file.string() + " is not a study's settings: " + e.what();
    return false;
  }
  return true;
}

// [games] ----------------------------------------------------------------------------------------

namespace {

// readGames compares the first line with this text exactly, so a changed column needs the writer,
// the field count and the field numbers there changed with it.
constexpr const char* kGamesHeader =
    "level,mode,bot,game,seed,outcome,swaps,play_ms,score,progress_ppm,reshuffles,"
    "longest_settle,refused,verified,real_outcome,real_swaps,real_score,real_play_ms,"
    "real_compared,real_agreed,real_first_divergence,real_longest_settle_ms";

}  // namespace

// Each line has 22 fields, 14 for the game on the rules and 8 for the checked one, so that a
// column keeps its place whether or not the game was checked.
std::string gamesCsv(const std::vector<GameRecord>& games) {
  std::ostringstream out;
  out << kGamesHeader << "\n";
  for (const GameRecord& g : games) {
    const Planned& p = g.plan;
    const GameOutcome& r = g.rules;
    out << p.level << "," << p.mode << "," << bot::botName(p.bot) << "," << p.game << "," << p.seed
        << "," << outcomeToken(r.outcome) << "," << r.swaps << "," << r.playMs << "," << r.score
        << "," << r.progress << "," << r.reshuffles << "," << r.longestSettle << "," << r.refused
        << "," << (p.verify ? 1 : 0);
    if (p.verify) {
      const VerifyOutcome& v = g.real;
      out << "," << outcomeToken(v.outcome) << "," << v.swaps << "," << v.score << "," << v.playMs
          << "," << v.compared << "," << v.agreed << "," << v.firstDivergence << ","
          << v.longestSettleMs;
    } else {
      // Eight commas stand for the eight empty fields of a game that was not checked.
      out << ",,,,,,,,";
    }
    out << "\n";
  }
  return out.str();
}

// Adds to the records already in out, so several lists can be read one after another into the same
// vector. On a bad line it stops and returns false, with the lines before it already added.
bool readGames(const std::filesystem::path& file, const Settings& s, std::vector<GameRecord>& out,
               std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot read " + file.string();
    return false;
  }
  // Where each game of the whole study stands in the plan.
  std::map<std::tuple<int, int, int, int>, Planned> where;
  // The whole study is planned, not just this shard, so a list from another shard of the same
  // settings is accepted and its games keep their study-wide numbers.
  for (const Planned& p : plan(s, false)) {
    where[{p.level, p.mode, static_cast<int>(p.bot), p.game}] = p;
  }
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& why) {
    if (error) *error = file.string() + ":" + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      if (line != kGamesHeader) return bad("not a study's games list");
      continue;
    }
    if (line.empty()) continue;
    std::vector<std::string> f;
    std::stringstream fields(line);
    for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
    // getline gives no last field after a closing comma. An unchecked game's line ends in one, so
    // it splits into 21 fields and this adds the 22nd.
    if (line.back() == ',') f.emplace_back();
    if (f.size() != 22) return bad("a game line needs 22 fields");
    try {
      GameRecord g;
      bot::BotKind b{};
      if (!bot::botFrom(f[2], b)) return bad("an unknown bot \"" + f[2] + "\"");
      const auto it =
          where.find({std::stoi(f[0]), std::stoi(f[1]), static_cast<int>(b), std::stoi(f[3])});
      if (it == where.end()) return bad("a game this study does not plan");
      g.plan = it->second;
      // Compares the seed as text, which needs no parsing. A difference means the games were
      // played under another study seed or another way of mixing, and their results do not belong
      // to this plan.
      if (std::to_string(g.plan.seed) != f[4]) return bad("the game's seed is not the plan's");
      if (!outcomeFrom(f[5], g.rules.outcome)) return bad("an unknown outcome \"" + f[5] + "\"");
      g.rules.swaps = std::stoi(f[6]);
      g.rules.playMs = std::stol(f[7]);
      g.rules.score = std::stol(f[8]);
      g.rules.progress = std::stoi(f[9]);
      g.rules.reshuffles = std::stoi(f[10]);
      g.rules.longestSettle = std::stoi(f[11]);
      g.rules.refused = std::stoi(f[12]);
      // Which games are checked follows from the settings, so a list made with another checking
      // rate is refused instead of being counted wrongly.
      if ((f[13] == "1") != g.plan.verify) return bad("the game's check is not the plan's");
      if (g.plan.verify) {
        if (!outcomeFrom(f[14], g.real.outcome)) return bad("an unknown outcome \"" + f[14] + "\"");
        g.real.swaps = std::stoi(f[15]);
        g.real.score = std::stol(f[16]);
        g.real.playMs = std::stol(f[17]);
        g.real.compared = std::stoi(f[18]);
        g.real.agreed = std::stoi(f[19]);
        g.real.firstDivergence = std::stoi(f[20]);
        g.real.longestSettleMs = std::stol(f[21]);
      }
      g.done = true;
      out.push_back(g);
    } catch (const std::exception&) {
      return bad("a number that does not read");
    }
  }
  return true;
}

// [table] ----------------------------------------------------------------------------------------

Interval wilson(long wins, long n) {
  if (n <= 0) return {0, 1};
  constexpr double z = 1.959963984540054;
  const double p = static_cast<double>(wins) / static_cast<double>(n);
  const double nn = static_cast<double>(n);
  const double d = 1 + z * z / nn;
  const double centre = (p + z * z / (2 * nn)) / d;
  const double half = z * std::sqrt(p * (1 - p) / nn + z * z / (4 * nn * nn)) / d;
  // Rounding can push an end slightly past 0 or 1, so both are held within the range of a rate.
  return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

namespace {

// Holds sums, not averages, so games can be added one at a time in any order; the divisions wait
// until the tables are written.
struct Row {
  int level = 0, mode = 0;
  bot::BotKind bot{};
  long games = 0, wins = 0, losses = 0;
  // lossProgress adds up millionths over the lost games only, so its average divides by losses and
  // not by games.
  long swaps = 0, playMs = 0, score = 0, lossProgress = 0, reshuffles = 0, refused = 0;
  int longestSettle = 0;
  long faults = 0;
  long verified = 0, realWins = 0, compared = 0, agreed = 0;
  long realLongestSettleMs = 0;
  // Returns 0 when no game was played, so a rate of 0 has to be read together with the number of
  // games.
  double rate() const { return games ? static_cast<double>(wins) / static_cast<double>(games) : 0; }
  double mean(long total) const {
    return games ? static_cast<double>(total) / static_cast<double>(games) : 0;
  }
};

// Makes the rows from the settings before any game is counted, so a combination without games
// still shows, with zeros. Each game passed in must be of a level, mode and bot in the settings.
std::vector<Row> rows(const Settings& s, const std::vector<GameRecord>& games) {
  std::map<std::tuple<int, int, int>, size_t> at;
  std::vector<Row> out;
  for (int level : s.levels) {
    for (int mode : s.modes) {
      for (bot::BotKind b : s.bots) {
        at[{level, mode, static_cast<int>(b)}] = out.size();
        Row r;
        r.level = level;
        r.mode = mode;
        r.bot = b;
        out.push_back(r);
      }
    }
  }
  for (const GameRecord& g : games) {
    Row& r = out[at[{g.plan.level, g.plan.mode, static_cast<int>(g.plan.bot)}]];
    const GameOutcome& o = g.rules;
    ++r.games;
    const bool won = o.outcome == bot::Outcome::won;
    r.wins += won;
    // Whatever is not a win counts as a loss, including games given up, stuck or at fault; faults
    // are also counted on their own below.
    if (!won) {
      ++r.losses;
      r.lossProgress += o.progress;
    }
    r.faults += o.outcome == bot::Outcome::fault;
    r.swaps += o.swaps;
    r.playMs += o.playMs;
    r.score += o.score;
    r.reshuffles += o.reshuffles;
    r.refused += o.refused;
    r.longestSettle = std::max(r.longestSettle, o.longestSettle);
    if (g.plan.verify) {
      ++r.verified;
      r.realWins += g.real.outcome == bot::Outcome::won;
      r.compared += g.real.compared;
      r.agreed += g.real.agreed;
      r.realLongestSettleMs = std::max(r.realLongestSettleMs, g.real.longestSettleMs);
    }
  }
  return out;
}

// The win rate of `b` at a level and mode, or -1 when it was not played.
double rateOf(const std::vector<Row>& rs, int level, int mode, bot::BotKind b) {
  for (const Row& r : rs) {
    if (r.level == level && r.mode == mode && r.bot == b && r.games > 0) return r.rate();
  }
  // No real rate is negative, so -1 tells "not played" apart from a bot that lost every game.
  return -1;
}

std::string studyCsv(const Settings& s, const std::vector<Row>& rs) {
  std::ostringstream out;
  out << "level,mode,bot,games,wins,win_rate,win_low,win_high,swaps_mean,seconds_mean,score_mean,"
         "loss_progress_mean,reshuffles_mean,longest_settle,refused,faults,skill_spread,verified,"
         "real_wins,moves_compared,moves_agreed,real_longest_settle_ms\n";
  for (const Row& r : rs) {
    const Interval w = wilson(r.wins, r.games);
    // The skill spread is the win rate of mcts less that of random at the same level and mode:
    // 0.85 and 0.10 give 0.7500. It is the same on each bot's row there, and stays empty unless
    // both have played.
    const double mc = rateOf(rs, r.level, r.mode, bot::BotKind::mcts);
    const double rn = rateOf(rs, r.level, r.mode, bot::BotKind::random);
    out << r.level << "," << r.mode << "," << bot::botName(r.bot) << "," << r.games << "," << r.wins
        << "," << fixed(r.rate(), 4) << "," << fixed(w.low, 4) << "," << fixed(w.high, 4) << ","
        << fixed(r.mean(r.swaps), 2) << "," << fixed(r.mean(r.playMs) / 1000.0, 2) << ","
        << fixed(r.mean(r.score), 1) << ","
        << (r.losses
                ? fixed(static_cast<double>(r.lossProgress) / 1e6 / static_cast<double>(r.losses),
                        4)
                : std::string())
        << "," << fixed(r.mean(r.reshuffles), 3) << "," << r.longestSettle << "," << r.refused
        << "," << r.faults << "," << (mc >= 0 && rn >= 0 ? fixed(mc - rn, 4) : std::string()) << ","
        << r.verified << "," << r.realWins << "," << r.compared << "," << r.agreed << ","
        << r.realLongestSettleMs << "\n";
  }
  (void)s;
  return out.str();
}

std::string studyJson(const Settings& s, const std::vector<Row>& rs) {
  nlohmann::ordered_json j;
  // Parses the text of settingsJson so that the settings here and in settings.json come from one
  // place.
  j["settings"] = nlohmann::ordered_json::parse(settingsJson(s));
  nlohmann::ordered_json table = nlohmann::ordered_json::array();
  for (const Row& r : rs) {
    const Interval w = wilson(r.wins, r.games);
    nlohmann::ordered_json e;
    e["level"] = r.level;
    e["mode"] = r.mode;
    e["bot"] = bot::botName(r.bot);
    e["games"] = r.games;
    e["wins"] = r.wins;
    e["winRate"] = r.rate();
    e["winInterval"] = {w.low, w.high};
    e["swapsMean"] = r.mean(r.swaps);
    e["secondsMean"] = r.mean(r.playMs) / 1000.0;
    e["scoreMean"] = r.mean(r.score);
    // Null takes the place of the empty CSV field when there were no losses.
    e["lossProgressMean"] = r.losses ? nlohmann::ordered_json(static_cast<double>(r.lossProgress) /
                                                              1e6 / static_cast<double>(r.losses))
                                     : nlohmann::ordered_json(nullptr);
    e["reshufflesMean"] = r.mean(r.reshuffles);
    e["longestSettle"] = r.longestSettle;
    e["refused"] = r.refused;
    e["faults"] = r.faults;
    e["verified"] = {{"games", r.verified},
                     {"wins", r.realWins},
                     {"movesCompared", r.compared},
                     {"movesAgreed", r.agreed},
                     {"longestSettleMs", r.realLongestSettleMs}};
    table.push_back(e);
  }
  j["table"] = table;
  nlohmann::ordered_json spread = nlohmann::ordered_json::array();
  for (int level : s.levels) {
    for (int mode : s.modes) {
      const double mc = rateOf(rs, level, mode, bot::BotKind::mcts);
      const double rn = rateOf(rs, level, mode, bot::BotKind::random);
      // Levels and modes where either bot has no games are left out of the list, not entered with
      // a false 0.
      if (mc < 0 || rn < 0) continue;
      spread.push_back({{"level", level}, {"mode", mode}, {"skillSpread", mc - rn}});
    }
  }
  j["skillSpread"] = spread;
  return j.dump(2) + "\n";
}

}  // namespace

// Takes the games by value because it sorts them, which leaves the caller's list as it was.
bool writeStudy(const std::filesystem::path& dir, const Settings& s, std::vector<GameRecord> games,
                std::string* error) {
  // Games joined from several shards arrive shard by shard; sorting by number puts them back in
  // plan order, so games.csv does not depend on how the work was divided.
  std::sort(games.begin(), games.end(),
            [](const GameRecord& a, const GameRecord& b) { return a.plan.index < b.plan.index; });
  const std::vector<Row> rs = rows(s, games);
  // The chain stops at the first file that fails, so the error names that one. Files written
  // before it stay in place, and a failed study can leave a folder with some new files and some
  // old.
  return writeFile(dir / "settings.json", settingsJson(s), error) &&
         writeFile(dir / "games.csv", gamesCsv(games), error) &&
         writeFile(dir / "study.csv", studyCsv(s, rs), error) &&
         writeFile(dir / "study.json", studyJson(s, rs), error) &&
         writeFile(dir / "pages.txt", pagesText(s, games), error) &&
         writeFile(dir / "band.txt",
                   bandText(greedyRates(games, meriwen::kCatalogueLevels),
                            s.catalogue.empty() ? "The shipped catalogue"
                                                : "The catalogue " + s.catalogue),
                   error);
}

// [pages] ----------------------------------------------------------------------------------------

std::string pagesText(const Settings& s, const std::vector<GameRecord>& games) {
  // Pages of twenty levels, as the level chooser shows them.
  std::map<std::tuple<int, int, int>, std::pair<long, long>> tally;  // page, mode, bot → won, all
  // Counts the games of a page again without the mode, for the "all" line and the ranking.
  std::map<std::pair<int, int>, std::pair<long, long>> pages;        // page, bot
  for (const GameRecord& g : games) {
    // Levels count from 1, so one is taken off before dividing: level 20 gives 19 / 20 + 1 = 1 and
    // level 21 gives 20 / 20 + 1 = 2.
    const int page = (g.plan.level - 1) / 20 + 1;
    const bool won = g.rules.outcome == bot::Outcome::won;
    auto& t = tally[{page, g.plan.mode, static_cast<int>(g.plan.bot)}];
    t.first += won;
    ++t.second;
    auto& p = pages[{page, static_cast<int>(g.plan.bot)}];
    p.first += won;
    ++p.second;
  }
  std::ostringstream out;
  out << "Win rates by page (levels 1-20, 21-40, 41-60), mode and bot; " << s.games
      << " games per level, mode and bot\n\n";
  // A map entry that was never filled is created as 0 of 0, which shows as 0.0% instead of
  // dividing by zero.
  auto rate = [](std::pair<long, long> v) {
    return v.second ? static_cast<double>(v.first) / static_cast<double>(v.second) : 0.0;
  };
  // The pages come from the settings and not from the games, so a planned page appears even before
  // a game on it is done.
  std::vector<int> pageList;
  for (int level : s.levels) {
    const int page = (level - 1) / 20 + 1;
    if (std::find(pageList.begin(), pageList.end(), page) == pageList.end())
      pageList.push_back(page);
  }
  std::sort(pageList.begin(), pageList.end());
  char buf[256];
  for (int page : pageList) {
    out << "page " << page << "\n";
    std::snprintf(buf, sizeof buf, "  %-8s", "mode");
    out << buf;
    for (bot::BotKind b : s.bots) {
      std::snprintf(buf, sizeof buf, " %10s", bot::botName(b));
      out << buf;
    }
    out << "\n";
    for (int mode : s.modes) {
      std::snprintf(buf, sizeof buf, "  %-8s", bot::modeLabel(mode));
      out << buf;
      for (bot::BotKind b : s.bots) {
        // Nine places and the percent sign make ten, the width of the bot names in the heading, so
        // the columns line up.
        std::snprintf(buf, sizeof buf, " %9.1f%%",
                      100 * rate(tally[{page, mode, static_cast<int>(b)}]));
        out << buf;
      }
      out << "\n";
    }
    std::snprintf(buf, sizeof buf, "  %-8s", "all");
    out << buf;
    for (bot::BotKind b : s.bots) {
      std::snprintf(buf, sizeof buf, " %9.1f%%", 100 * rate(pages[{page, static_cast<int>(b)}]));
      out << buf;
    }
    out << "\n";
    // The ranking the bots' strengths should give, among the bots played.
    const bot::BotKind order[] = {bot::BotKind::random, bot::BotKind::greedy, bot::BotKind::mcts};
    std::vector<bot::BotKind> present;
    for (bot::BotKind b : order) {
      if (std::find(s.bots.begin(), s.bots.end(), b) != s.bots.end()) present.push_back(b);
    }
    if (present.size() >= 2) {
      bool ranked = true;
      for (size_t i = 1; i < present.size(); ++i) {
        // Demands a strictly higher rate at each step, so a tie fails: 40%, 40% and 70% do not
        // hold. Modes are pooled, so a wrong order in one mode can be hidden by the others.
        ranked = ranked && rate(pages[{page, static_cast<int>(present[i - 1])}]) <
                               rate(pages[{page, static_cast<int>(present[i])}]);
      }
      std::string names;
      for (bot::BotKind b : present)
        names += (names.empty() ? "" : " < ") + std::string(bot::botName(b));
      out << "  " << names << ": " << (ranked ? "holds" : "DOES NOT HOLD") << "\n";
    }
    out << "\n";
  }
  return out.str();
}

// [lists] ----------------------------------------------------------------------------------------

bool parseBots(const std::string& text, std::vector<bot::BotKind>& out) {
  out.clear();
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) {
    bot::BotKind b{};
    if (!bot::botFrom(part, b)) return false;
    // A repeated name is dropped and the first keeps its place, so no game is planned twice. The
    // order given matters, as it sets the games' numbers and the order of the columns.
    if (std::find(out.begin(), out.end(), b) == out.end()) out.push_back(b);
  }
  return !out.empty();
}

}  // namespace sim

/*
 * Works out how many enemies of each kind a level spawns from two strings, one with totals and one
 * with kind digits, whose entries match by position. getLevelData builds the records for the whole
 * roster and picks one, while Problems and TotalAboveLimit check the same text and change nothing.
 * They share the cutting and parsing helpers, and Problems also runs Derive, so it judges the
 * numbers a level start would get.
 */
#include "game/arena/LevelData.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <optional>
#include <string_view>

namespace game {
namespace {

// Empty pieces are kept, so positions still match level numbers: "5,,7" cut at commas gives three
// pieces. Even empty text gives one piece, which getLevelData relies on. The pieces point into the
// text and must not outlive it.
std::vector<std::string_view> Cut(std::string_view text, const std::vector<char>& separators) {
    std::vector<std::string_view> out;
    size_t begin = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const bool atEnd = i == text.size();
        // The end counts as a separator so the last piece is stored too, and testing it first
        // keeps text[i] from being read past the end.
        if (atEnd || std::find(separators.begin(), separators.end(), text[i]) != separators.end()) {
            out.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// A decimal 32-bit integer with optional white space around it and an optional sign.
std::optional<int32_t> ParseInt(std::string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        value = value * 10 + (c - '0');
        // Stopping here keeps long digit strings from overflowing 64 bits. The limit is one above
        // INT32_MAX so that -2147483648 still gets through; the same number without the minus is
        // turned down by the range check below.
        if (value > int64_t{INT32_MAX} + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

/// Length in characters (code points), as the authoring tool counts them.
int CharCount(std::string_view s) {
    // Counts the bytes that start a UTF-8 character by skipping continuation bytes, which have the
    // form 10xxxxxx.
    return static_cast<int>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Gives the counter inside d that belongs to a kind digit, or null for any other character, which
// Derive then skips.
int32_t* KindField(EnemyData& d, char digit) {
    switch (digit) {
        case '1':
            return &d.PunchEnemies;
        case '2':
            return &d.ClubEnemies;
        case '3':
            return &d.HeaveyEnemies;
        case '4':
            return &d.Axe;
        case '5':
            return &d.Hammer;
        case '6':
            return &d.Spear;
        case '7':
            return &d.Staff;
        case '8':
            return &d.Sword;
        default:
            return nullptr;
    }
}

// The authored division rule, kept as it is: every kind gets total / n and the first kind the
// odd one, which only adds up for some totals once three kinds share an entry.
EnemyData Derive(int32_t total, std::string_view type) {
    EnemyData d;
    d.Total = total;
    // Characters that name no kind still count towards n and so lower every share. An empty type
    // never reaches the division, because the loop has nothing to visit.
    const int n = CharCount(type);
    // A total of 7 for "12" gives 4 and 3, and for "123" it gives 3, 2 and 2. A total of 8 for
    // "123" gives 2 each, only 6, which Problems() reports. A single kind takes the whole total
    // and needs no extra.
    bool extra = (total & 1) != 0 && n > 1;
    for (char c : type) {
        if (int32_t* field = KindField(d, c)) {
            *field = total / n;
            if (extra) {
                *field += 1;
                extra = false;
            }
        }
    }
    return d;
}

}  // namespace

// Negative counts add nothing, and the sum is taken in 64 bits and capped, so eight large counts
// cannot wrap round.
int32_t EnemyData::SpawnCount() const {
    int64_t sum = 0;
    for (int32_t c : {PunchEnemies, ClubEnemies, HeaveyEnemies, Axe, Hammer, Spear, Staff, Sword})
        sum += std::max(c, 0);
    return static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

EnemyData LevelData::getLevelData(int Level) {
    const auto spawn = Cut(NPC_Spawn, separators);
    const auto type = Cut(NPC_Type, separators);
    enemyData.assign(spawn.size(), EnemyData{});
    for (size_t i = 0; i < spawn.size(); ++i) {
        // Bad entries are reported by Problems() when the roster is loaded; here they give an
        // empty record rather than stopping the level start.
        const auto total = ParseInt(spawn[i]);
        const std::string_view typeEntry = i < type.size() ? type[i] : std::string_view{};
        enemyData[i] = Derive(total.value_or(0), typeEntry);
    }
    // Levels count from 1, and those outside the roster use the nearest entry: with three entries,
    // level 0 reads the first and level 5 the third. Cut returns at least one piece, so size() - 1
    // cannot wrap.
    const size_t index =
        std::min(static_cast<size_t>(std::max(Level - 1, 0)), enemyData.size() - 1);
    return enemyData[index];
}

// Reports at most one problem per level: each failed check moves on to the next entry, so the
// later ones can rely on a total within 1..kMaxTotal and an existing type entry.
std::vector<std::string> LevelData::Problems() const {
    std::vector<std::string> out;
    const auto spawn = Cut(NPC_Spawn, separators);
    const auto type = Cut(NPC_Type, separators);
    for (size_t i = 0; i < spawn.size(); ++i) {
        const size_t level = i + 1;
        const auto total = ParseInt(spawn[i]);
        if (!total) {
            out.push_back(fmt::format("roster: level {}: spawn entry \"{}\" is not an integer",
                                      level, spawn[i]));
            continue;
        }
        if (*total < 1) {
            out.push_back(
                fmt::format("roster: level {}: spawn entry {} is below 1", level, *total));
            continue;
        }
        if (*total > kMaxTotal) {
            out.push_back(fmt::format("roster: level {}: spawn entry {} is above {}", level, *total,
                                      kMaxTotal));
            continue;
        }
        if (i >= type.size()) {
            out.push_back(
                fmt::format("roster: level {}: no type entry for spawn entry {}", level, *total));
            continue;
        }
        const EnemyData d = Derive(*total, type[i]);
        const int32_t spawned = d.SpawnCount();
        // Catches totals the division cannot share out, and type entries with unknown or repeated
        // digits that lose enemies.
        if (spawned != *total)
            out.push_back(fmt::format(
                "roster: level {}: type entry \"{}\" gives {} enemies for a spawn entry of {}",
                level, type[i], spawned, *total));
    }
    return out;
}

// Stops at the first total above the limit; entries that do not parse are passed over here and
// reported by Problems().
std::optional<std::string> LevelData::TotalAboveLimit() const {
    const auto spawn = Cut(NPC_Spawn, separators);
    for (size_t i = 0; i < spawn.size(); ++i)
        if (const auto total = ParseInt(spawn[i]); total && *total > kMaxTotal)
            return fmt::format("level {}: spawn entry {} is above {}", i + 1, *total, kMaxTotal);
    return std::nullopt;
}

}  // namespace game

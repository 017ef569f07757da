/*
 * Turns table records into JSON text and back, writes and reads the keys that name a record in its
 * history, and words history rows for a person. recordJson and historyKey produce the stored text
 * through jsonOf; recordFromJson and keyFromHistory read it back through valueOf, so the two
 * helpers have to stay a matching pair. describeChange and withOutsideChanges parse stored records
 * against the table's present fields and must cope with rows written under another shape. Nothing
 * here touches a store: callers pass in fields, rows and the current record. Bad input is reported
 * by fail(), which the describing and comparing functions catch and the parsing ones let through.
 */
#include "host/tables/History.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "host/core/Failure.h"
#include "host/core/Name.h"
#include "host/core/Quoted.h"
#include "host/tables/Json.h"
#include "host/tables/TableStore.h"

namespace quen {

namespace {

// Indexed by the value of HistoryAction in both directions, so the order must match the enum's.
// The names are what rows keep: renaming one would make rows already stored unknown to
// historyActionOf.
constexpr std::string_view kActionNames[] = {"insert", "post", "delete", "restore", "outside"};

nlohmann::json jsonOf(FieldType type, const Value& value) {
    // A blank text becomes "" while a blank of another kind becomes null, which valueOf turns back
    // into the field's blank.
    if (value.isBlank()) return type.kind == FieldKind::Alpha ? nlohmann::json("") : nullptr;
    switch (type.kind) {
        case FieldKind::Alpha:
            return value.asString();
        case FieldKind::Short:
        case FieldKind::Long:
            return value.asInt();
        case FieldKind::Number:
            return value.asNumber();
        case FieldKind::Date:
            return isoDate(value.asDate());
        case FieldKind::Logical:
            return value.asLogical();
    }
    return nullptr;
}

// Reads one JSON value as the field's type. The order of the tests matters: a date is also a JSON
// string, and an integer also passes is_number().
Value valueOf(const FieldInfo& field, const nlohmann::json& j) {
    try {
        if (j.is_null()) return blankFieldValue(field.type);
        if (field.type.kind == FieldKind::Date) return Value(fromIsoDate(j.get<std::string>()));
        if (j.is_string()) return toFieldValue(field.type, Value(j.get<std::string>()));
        if (j.is_boolean()) return toFieldValue(field.type, Value(j.get<bool>()));
        if (j.is_number_integer()) {
            auto n = j.get<std::int64_t>();
            // An integer beyond 32 bits travels as a double: 3000000000 becomes 3000000000.0, and
            // toFieldValue decides whether the field takes it. A plain cast would change the
            // number.
            if (n < INT32_MIN || n > INT32_MAX) return toFieldValue(field.type, Value(double(n)));
            return toFieldValue(field.type, Value(static_cast<std::int32_t>(n)));
        }
        if (j.is_number()) return toFieldValue(field.type, Value(j.get<double>()));
    } catch (const nlohmann::json::exception& e) {
        // A JSON type error, such as a number where a date's text is expected, becomes a Failure,
        // the one kind of error the callers here catch.
        fail(std::string(e.what()));
    }
    // Reached by an array or an object, which no field is read from.
    fail("no value of a field: " + j.dump());
}

std::string formatTime(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // The part of the second that the clock below drops, as it is floored to whole seconds.
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count() % 1000;
    auto day = floor<days>(t);
    year_month_day ymd{day};
    hh_mm_ss clock{floor<seconds>(t - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02lldZ", int(ymd.year()),
                  unsigned(ymd.month()), unsigned(ymd.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), static_cast<long long>(clock.seconds().count()));
    std::string out = text;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(ms));
    // Goes in before the closing Z: "2027-01-03T11:06:01Z" becomes "2027-01-03T11:06:01.123Z".
    // Every part is padded with zeros, which lets times compare as text.
    out.insert(out.size() - 1, fraction);
    return out;
}

// Whether two JSON texts of a record (or none) hold the same values.
bool sameRecord(const std::vector<FieldInfo>& fields, const std::optional<std::string>& a,
                const std::optional<std::string>& b) {
    // No text means that the record did not exist: two absences match, an absence and a record do
    // not.
    if (!a || !b) return a.has_value() == b.has_value();
    // Equal texts need no parsing, and match even if the table's present fields could no longer
    // read them.
    if (*a == *b) return true;
    try {
        // Compared as values, so spacing or the order of names does not count: {"A":1,"B":2}
        // equals {"B": 2, "A": 1}.
        return recordFromJson(fields, *a) == recordFromJson(fields, *b);
    } catch (const Failure&) {
        return false;  // a row of another shape than the table now has
    }
}

}  // namespace

std::string_view historyActionName(HistoryAction action) {
    return kActionNames[static_cast<std::size_t>(action)];
}

std::optional<HistoryAction> historyActionOf(std::string_view name) {
    for (std::size_t i = 0; i < std::size(kActionNames); ++i)
        if (kActionNames[i] == name) return static_cast<HistoryAction>(i);
    return std::nullopt;
}

// The titles are listed in the order of HistoryAction, since action() picks one by the enum's
// value.
HistoryWords::HistoryWords(const std::function<std::string(std::string_view id)>& title)
    : actions{title("HistoryAdded"), title("HistoryChanged"), title("HistoryDeleted"),
              title("HistoryRestored"), title("HistoryOutside")},
      nobody(title("HistoryNobody")),
      blank(title("HistoryBlank")),
      noChange(title("HistoryNoChange")),
      arrow(" " + title("HistoryArrow") + " ") {}

const std::string& HistoryWords::action(HistoryAction action) const {
    return actions[static_cast<std::size_t>(action)];
}

std::string historyPerson(const HistoryRow& row, const HistoryWords& words) {
    return row.person.empty() ? words.nobody : row.person;
}

std::string historyDone(const HistoryRow& row, const HistoryWords& words) {
    auto action = historyActionOf(row.action);
    return action ? words.action(*action) : row.action;
}

std::string recordJson(const std::vector<FieldInfo>& fields, const std::vector<Value>& row) {
    // The ordered kind keeps the fields in table order; a plain json object would sort them by
    // name.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    // A row shorter than the fields leaves the last ones out, and recordFromJson reads those as
    // blank.
    for (std::size_t i = 0; i < fields.size() && i < row.size(); ++i)
        out[fields[i].name] = jsonOf(fields[i].type, row[i]);
    return out.dump();
}

std::vector<Value> recordFromJson(const std::vector<FieldInfo>& fields, std::string_view json) {
    nlohmann::json parsed = parseJson(json, "a record of the history");
    if (!parsed.is_object()) fail("a record of the history is no JSON object: " + parsed.dump());
    std::vector<Value> row;
    // Driven by the table's fields, not by the JSON: a name that the table no longer has is
    // ignored, and a field missing from the JSON comes out blank. The result therefore has one
    // value per field, in field order.
    for (const auto& f : fields) {
        const nlohmann::json* found = nullptr;
        for (const auto& [name, value] : parsed.items())
            if (sameName(name, f.name)) found = &value;
        try {
            row.push_back(found ? valueOf(f, *found) : blankFieldValue(f.type));
        } catch (const Failure& e) {
            fail("a record of the history: the field " + inQuotes(f.name) + ": " + e.what());
        }
    }
    return row;
}

std::string historyKey(const std::vector<FieldInfo>& fields, const std::vector<std::size_t>& key,
                       const std::vector<Value>& row, std::int64_t recordId) {
    // Only a table without a key uses recordId; otherwise the caller may pass any number.
    if (key.empty()) return "#" + std::to_string(recordId);
    std::string out = "[";
    for (std::size_t k = 0; k < key.size(); ++k) {
        // Joined by hand because dump() of a whole array puts no space after its commas, and keys
        // are kept as text in one spelling.
        if (k) out += ", ";
        out += jsonOf(fields[key[k]].type, row[key[k]]).dump();
    }
    return out + "]";
}

std::vector<Value> keyFromHistory(const std::vector<FieldInfo>& fields,
                                  const std::vector<std::size_t>& key, std::string_view text) {
    nlohmann::json parsed = parseJson(text, "a key of the history");
    // The count is checked first, as the loop below takes one element for each key field.
    if (!parsed.is_array() || parsed.size() != key.size())
        fail("the key " + std::string(text) + " is not one of " + std::to_string(key.size()) +
             " values");
    std::vector<Value> values;
    for (std::size_t k = 0; k < key.size(); ++k)
        values.push_back(valueOf(fields[key[k]], parsed[k]));
    return values;
}

std::string historyKeyOfText(const std::vector<FieldInfo>& fields,
                             const std::vector<std::size_t>& key, std::string_view text) {
    if (key.empty()) {
        std::string number(text.starts_with('#') ? text.substr(1) : text);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
            fail("a record of a table without a key is named by its number, not " + inQuotes(text));
        return "#" + number;
    }
    // Only the places of key fields are filled, and historyKey reads no others.
    std::vector<Value> row(fields.size());
    if (text.starts_with('[')) {
        std::vector<Value> values = keyFromHistory(fields, key, text);
        for (std::size_t k = 0; k < key.size(); ++k) row[key[k]] = values[k];
        // Parsed and written anew, so a typed ["Apple",150] becomes ["Apple", 150], the spelling
        // historyKey gives.
        return historyKey(fields, key, row, 0);
    }
    std::vector<std::string> parts;
    // With a single key field a comma belongs to the value: "Smith, John" stays one part.
    if (key.size() == 1) {
        parts.emplace_back(text);
    } else {
        std::string_view rest = text;
        // Cuts at each comma and keeps empty parts, so "CheckDel," gives "CheckDel" and "". For a
        // key of a text and a number, "CheckDel,0" gives two parts and ends as ["CheckDel", 0].
        for (std::size_t comma; (comma = rest.find(',')) != std::string_view::npos;) {
            parts.emplace_back(rest.substr(0, comma));
            rest.remove_prefix(comma + 1);
        }
        parts.emplace_back(rest);
    }
    if (parts.size() != key.size())
        fail("the key has " + std::to_string(key.size()) + " fields, and " + inQuotes(text) +
             " gives " + std::to_string(parts.size()) + " values");
    for (std::size_t k = 0; k < key.size(); ++k) {
        try {
            row[key[k]] = toFieldValue(fields[key[k]].type, Value(parts[k]));
        } catch (const Failure& e) {
            fail("the key field " + inQuotes(fields[key[k]].name) + " cannot hold " +
                 inQuotes(parts[k]) + ": " + e.what());
        }
    }
    return historyKey(fields, key, row, 0);
}

std::string describeKey(std::string_view key) {
    // A record number such as "#12" is already readable.
    if (!key.starts_with('[')) return std::string(key);
    try {
        nlohmann::json parsed = nlohmann::json::parse(key);
        std::string out;
        for (const auto& item : parsed) {
            if (!out.empty()) out += ", ";
            // Strings are taken without their JSON quotes; numbers, null and the like are shown as
            // JSON writes them.
            out += item.is_string() ? item.get<std::string>() : item.dump();
        }
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::string(key);
    }
}

std::string historyTime() {
    return formatTime(std::chrono::system_clock::now());
}

std::string historyTimeDaysAgo(int days) {
    return formatTime(std::chrono::system_clock::now() - std::chrono::days{days});
}

std::string describeChange(const std::vector<FieldInfo>& fields, const HistoryRow& row,
                           const HistoryWords& words) {
    auto shown = [&](const Value& v) { return v.isBlank() ? words.blank : v.asString(); };
    std::vector<Value> before, after;
    try {
        if (row.before) before = recordFromJson(fields, *row.before);
        if (row.after) after = recordFromJson(fields, *row.after);
    } catch (const Failure&) {
        // A side the record did not have is shown as nothing beside the arrow.
        return row.before.value_or("") + words.arrow + row.after.value_or("");
    }
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    // An empty vector stands for a side without a record. With both empty the loop does not run,
    // which also keeps after[i] and before[i] within bounds, and the result is noChange.
    for (std::size_t i = 0; i < fields.size() && !(before.empty() && after.empty()); ++i) {
        if (before.empty())
            add(fields[i].name + " " + shown(after[i]));
        else if (after.empty())
            add(fields[i].name + " " + shown(before[i]));
        else if (before[i] != after[i])
            add(fields[i].name + " " + shown(before[i]) + words.arrow + shown(after[i]));
    }
    return out.empty() ? words.noChange : out;
}

std::string shownHistoryTime(const std::string& time) {
    // The first 19 characters reach to the seconds, leaving out the fraction and the Z.
    std::string out = time.substr(0, 19);
    std::replace(out.begin(), out.end(), 'T', ' ');
    return out;
}

std::string historyLine(const std::vector<FieldInfo>& fields, const HistoryRow& row,
                        const HistoryWords& words) {
    return shownHistoryTime(row.time) + "  " + historyPerson(row, words) + "  " +
           historyDone(row, words) + "  " + describeChange(fields, row, words);
}

// Expects the rows of one record, oldest first, since each is compared with its neighbour. If one
// row leaves Weight 160 and the next starts from 170, a row "outside" from 160 to 170 goes between
// them.
std::vector<HistoryRow> withOutsideChanges(
    const std::vector<FieldInfo>& fields, const std::vector<HistoryRow>& rows,
    const std::optional<std::optional<std::vector<Value>>>& current) {
    std::vector<HistoryRow> out;
    auto outside = [&](const HistoryRow& near, std::optional<std::string> before,
                       std::optional<std::string> after, std::string time) {
        // The id stays 0 and the person empty, so historyPerson names it with the words' nobody.
        HistoryRow found;
        found.table = near.table;
        found.key = near.key;
        found.action = std::string(historyActionName(HistoryAction::Outside));
        found.time = std::move(time);
        found.before = std::move(before);
        found.after = std::move(after);
        out.push_back(std::move(found));
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The first row has nothing before it to be compared with, so its own before is taken as
        // it is.
        if (i > 0 && !sameRecord(fields, rows[i - 1].after, rows[i].before))
            outside(rows[i], rows[i - 1].after, rows[i].before, rows[i].time);
        out.push_back(rows[i]);
    }
    // The outer optional says whether the record was read, the inner one whether it exists.
    // Without rows nothing is added, as there is no last state to compare with and no table or key
    // to copy.
    if (current && !rows.empty()) {
        std::optional<std::string> now;
        if (*current) now = recordJson(fields, **current);
        // After a delete both sides are empty if the record is still gone, and no row is added; if
        // it exists again, the added row has no before.
        if (!sameRecord(fields, rows.back().after, now))
            outside(rows.back(), rows.back().after, now, historyTime());
    }
    return out;
}

}  // namespace quen

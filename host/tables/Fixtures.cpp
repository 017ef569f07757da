/*
 * Reads tables, with their columns, key, indexes and rows, from JSON files and has them built on a
 * target. buildTables gathers a folder's files and settles name clashes, then hands them one by
 * one to buildTable, which parses the file, runs a FixtureReader over it and passes the finished
 * definition on to buildStoredTable. A fault anywhere in a document is thrown as a failure, so no
 * table is built from a half-read definition. The tables of a folder are built one after another,
 * however, so those before a faulty file have already been built when it fails.
 */
#include "host/tables/Fixtures.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/core/Name.h"
#include "host/tables/FieldType.h"
#include "host/tables/Json.h"
#include "host/tables/TableDefinition.h"
#include "host/tables/TableStore.h"

namespace quen {

namespace {

using nlohmann::json;

// Checks a document while it fills table_, which the later steps use to look up columns. Reading
// appends to table_, so a reader serves one document only.
class FixtureReader {
  public:
    explicit FixtureReader(std::string source) : source_(std::move(source)) {}

    // Gives every message the same shape: the source, the place, then the fault. Being noreturn,
    // it lets column() and cell() end on it without a value.
    [[noreturn]] void fault(const std::string& where, const std::string& what) const {
        fail("table fixture " + source_ + ": " + where + ": " + what);
    }

    void read(const json& doc) {
        if (!doc.is_object()) fault("the file", "a fixture must be a JSON object");
        // Unknown keys are refused so that a misspelt one, "index" for "indexes" say, does not
        // silently drop part of the table. "comment" is accepted and never read.
        only(doc, {"comment", "columns", "key", "indexes", "rows"}, "the file");
        // Columns come first, because the key, the indexes and the rows turn column names into
        // positions in table_.columns.
        readColumns(doc);
        if (doc.contains("key")) table_.key = columnList(doc.at("key"), "\"key\"");
        if (doc.contains("indexes")) readIndexes(doc.at("indexes"));
        if (doc.contains("rows")) readRows(doc.at("rows"));
    }

    const TableDefinition& definition() const { return table_; }

  private:
    void only(const json& o, std::initializer_list<const char*> keys,
              const std::string& where) const {
        for (const auto& item : o.items()) {
            const std::string& key = item.key();
            if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; }))
                fault(where, "unknown key \"" + key + "\"");
        }
    }

    std::string text(const json& o, const char* key, const std::string& where) const {
        // Testing for the key first gives a missing one the fixture's own message instead of the
        // JSON library's exception.
        if (!o.contains(key)) fault(where, std::string("\"") + key + "\" is missing");
        const json& v = o.at(key);
        if (!v.is_string() || v.get<std::string>().empty())
            fault(where, std::string("\"") + key + "\" must be a text that is not empty");
        return v.get<std::string>();
    }

    // Finds a column's position by name, ignoring letter case; an unknown name is a fault of the
    // place that used it, given in where.
    std::size_t column(const std::string& name, const std::string& where) const {
        for (std::size_t i = 0; i < table_.columns.size(); ++i)
            if (sameName(table_.columns[i].name, name)) return i;
        fault(where, "there is no column \"" + name + "\"");
    }

    void readColumns(const json& doc) {
        if (!doc.contains("columns") || !doc.at("columns").is_array() || doc.at("columns").empty())
            fault("the file", "\"columns\" must be a list of columns that is not empty");
        for (const auto& c : doc.at("columns")) {
            // Until its name is known, a column is named in messages by its place, counted from 1;
            // the same is done for indexes.
            std::string where = "column " + std::to_string(table_.columns.size() + 1);
            if (!c.is_object()) fault(where, "a column must be an object {\"name\", \"type\"}");
            only(c, {"name", "type", "comment"}, where);
            std::string name = text(c, "name", where);
            where = "column \"" + name + "\"";
            if (name.find('\0') != std::string::npos) fault(where, "a name cannot hold NUL");
            // These are SQLite's names for a row's own number; a column called so, in any letter
            // case, would hide it.
            for (const char* reserved : {"rowid", "_rowid_", "oid"})
                if (sameName(name, reserved))
                    fault(where, "the name is reserved for the record number");
            for (const auto& other : table_.columns)
                if (sameName(other.name, name)) fault(where, "the column is named twice");
            FieldType type;
            // A failure to read the type code does not say which column it belongs to, so it is
            // raised again with the column's name.
            try {
                type = parseFieldType(text(c, "type", where));
            } catch (const Failure& f) {
                fault(where, f.what());
            }
            table_.columns.push_back({name, type});
        }
    }

    // Gives positions in the order listed, which is the order of the key or index: over columns a,
    // b, c the list ["c", "A"] becomes 2, 0. Repeats are found by position, so "a" and "A" count
    // as the same column.
    std::vector<std::size_t> columnList(const json& v, const std::string& where) const {
        if (!v.is_array() || v.empty())
            fault(where, "must be a list of column names that is not empty");
        std::vector<std::size_t> out;
        for (const auto& n : v) {
            if (!n.is_string()) fault(where, "must be a list of column names");
            std::size_t c = column(n.get<std::string>(), where);
            if (std::find(out.begin(), out.end(), c) != out.end())
                fault(where, "names the column \"" + table_.columns[c].name + "\" twice");
            out.push_back(c);
        }
        return out;
    }

    void readIndexes(const json& v) {
        if (!v.is_array()) fault("\"indexes\"", "must be a list of indexes");
        for (const auto& i : v) {
            std::string where = "index " + std::to_string(table_.indexes.size() + 1);
            if (!i.is_object()) fault(where, "an index must be an object {\"name\", \"columns\"}");
            only(i, {"name", "columns", "unique", "comment"}, where);
            IndexDefinition index;
            index.name = text(i, "name", where);
            where = "index \"" + index.name + "\"";
            // SQLite keeps this prefix for its own objects in any letter case, so "SQLite_x" is
            // refused here as well.
            if (index.name.size() >= 7 && sameName(index.name.substr(0, 7), "sqlite_"))
                fault(where, "names beginning with \"sqlite_\" are SQLite's own");
            if (index.name.find('\0') != std::string::npos) fault(where, "a name cannot hold NUL");
            for (const auto& other : table_.indexes)
                if (sameName(other.name, index.name)) fault(where, "the index is named twice");
            if (!i.contains("columns")) fault(where, "\"columns\" is missing");
            index.columns = columnList(i.at("columns"), where + " \"columns\"");
            if (i.contains("unique")) {
                if (!i.at("unique").is_boolean()) fault(where, "\"unique\" must be true or false");
                index.unique = i.at("unique").get<bool>();
            }
            table_.indexes.push_back(std::move(index));
        }
    }

    // Makes a JSON value into a Value of the nearest kind, then lets toFieldValue convert it to
    // the column's type. Whole numbers are tested before other numbers, because is_number() holds
    // for both.
    Value cell(const json& v, std::size_t c, const std::string& where) const {
        const FieldInfo& col = table_.columns[c];
        std::string at = where + ", column \"" + col.name + "\"";
        Value raw;
        if (v.is_null())
            raw = Value::blank();
        else if (v.is_string())
            raw = Value(v.get<std::string>());
        else if (v.is_boolean())
            raw = Value(v.get<bool>());
        else if (v.is_number_integer()) {
            constexpr auto lo = std::numeric_limits<std::int32_t>::min();
            constexpr auto hi = std::numeric_limits<std::int32_t>::max();
            // The parser keeps whole numbers without a minus sign as unsigned, and one above the
            // signed 64-bit range would wrap if read as signed, so each form is compared in its
            // own type. The limit holds whatever the column's type: 3000000000 is refused even for
            // an N column, while 3000000000.0 is a double and passes this step.
            if (v.is_number_unsigned() ? v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)
                                       : v.get<std::int64_t>() < lo || v.get<std::int64_t>() > hi)
                fault(at, "the number is out of the range of whole numbers");
            raw = Value(static_cast<std::int32_t>(v.get<std::int64_t>()));
        } else if (v.is_number())
            raw = Value(v.get<double>());
        else
            fault(at, "a value must be a text, a number, true, false or null");
        // Checked before the conversion, so that a logical column takes only true, false or null,
        // and never a 1 or a text that might convert.
        if (col.type.kind == FieldKind::Logical && raw.kind() != ValueKind::Logical &&
            !raw.isBlank())
            fault(at, "a logical value is true or false");
        try {
            return toFieldValue(col.type, raw);
        } catch (const Failure& f) {
            fault(at, f.what());
        }
    }

    void readRows(const json& v) {
        if (!v.is_array()) fault("\"rows\"", "must be a list of rows");
        for (const auto& r : v) {
            std::string where = "row " + std::to_string(table_.rows.size() + 1);
            std::vector<Value> row;
            if (r.is_array()) {
                // Values in a list are matched to columns by place alone, so a list that is too
                // short or too long is refused; an empty cell must be written as null.
                if (r.size() != table_.columns.size())
                    fault(where, "it has " + std::to_string(r.size()) + " values for " +
                                     std::to_string(table_.columns.size()) + " columns");
                for (std::size_t c = 0; c < table_.columns.size(); ++c)
                    row.push_back(cell(r[c], c, where));
            } else if (r.is_object()) {
                // A row given by names may leave columns out. Every cell starts blank in its
                // column's type, and those named are then overwritten.
                for (std::size_t c = 0; c < table_.columns.size(); ++c)
                    row.push_back(blankFieldValue(table_.columns[c].type));
                for (const auto& [name, value] : r.items()) {
                    std::size_t c = column(name, where);
                    row[c] = cell(value, c, where);
                }
            } else {
                fault(where, "a row must be a list of values or an object of column names");
            }
            table_.rows.push_back(std::move(row));
        }
    }

    std::string source_;
    TableDefinition table_;
};

std::string readFile(const std::filesystem::path& file) {
    // Binary mode hands the parser the file's bytes as they are, with no translation of line ends.
    std::ifstream in(file, std::ios::binary);
    if (!in) fail("table fixture " + file.string() + ": the file cannot be read");
    std::stringstream buf;
    buf << in.rdbuf();
    return buf.str();
}

}  // namespace

void buildTable(const std::filesystem::path& fixtureFile, const AliasTarget& target) {
    std::string source = fixtureFile.string();
    json doc = parseJson(readFile(fixtureFile), "table fixture " + source);
    FixtureReader reader(source);
    reader.read(doc);

    // The table takes its name from the file: "orders.json" builds the table "orders".
    buildStoredTable(reader.definition(), fixtureFile.stem().string(), target,
                     "table fixture " + source);
}

void buildTables(const std::filesystem::path& fixturesDir, const AliasTarget& target) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const FolderEntry& entry : listFolder(fixturesDir, ec))
        if (entry.regularFile && sameName(entry.path.extension().string(), ".json"))
            files.push_back(entry.path);
    // A failed listing is reported before anything is built, so it cannot pass for a folder
    // without fixtures.
    if (ec)
        fail("the table fixtures in " + fixturesDir.string() + " cannot be read: " + ec.message());
    // Sorting makes the order of building, and which file a clash is reported on, independent of
    // the order in which the folder lists its files.
    std::sort(files.begin(), files.end());
    // Table names ignore letter case but file names may not: "Orders.json" and "orders.json" can
    // lie side by side and would name one table. The whole set is checked in a loop of its own, so
    // a clash stops the work before the first table is built.
    std::set<std::string, NameLess> seen;
    for (const auto& f : files)
        if (!seen.insert(f.stem().string()).second)
            fail("table fixture " + f.string() +
                 ": another fixture names the same table in other letter case");
    for (const auto& f : files) buildTable(f, target);
}

}  // namespace quen

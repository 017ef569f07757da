#pragma once
// Where objects describe what a person sees of them: a list of entries, one an object, each
// a record of named fields. The desktop writes it out as the page's JSON; the objects never
// see the format.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace quen {

class SnapshotWriter {
  public:
    // An entry in the object list; its fields follow until endObject.
    virtual void beginObject() = 0;
    virtual void endObject() = 0;
    // A field that is itself a record; its fields follow until endRecord.
    virtual void beginRecord(std::string_view name) = 0;
    virtual void endRecord() = 0;

    virtual void text(std::string_view name, std::string_view value) = 0;
    virtual void integer(std::string_view name, std::int64_t value) = 0;
    virtual void flag(std::string_view name, bool value) = 0;
    virtual void none(std::string_view name) = 0;  // a field with no value
    virtual void texts(std::string_view name, std::span<const std::string> values) = 0;
    virtual void integers(std::string_view name, std::initializer_list<int> values) = 0;

  protected:
    ~SnapshotWriter() = default;
};

}  // namespace quen

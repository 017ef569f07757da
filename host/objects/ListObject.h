#pragma once
// A list: items with a 1-based current item (0 for none), shown in rows of kListItemTwips
// from the first shown item. A press on a row picks its item; the wheel scrolls. A list
// inside a field gives the field the picked item as its value. A list filled from a table
// column follows the table's changes between inputs.
#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/objects/Object.h"
#include "host/tables/TableServices.h"

namespace quen {

class ListObject : public Object {
  public:
    static constexpr const char* kWhat = "a list";
    explicit ListObject(std::string name);

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);  // shows them from the first
    int listCount() const { return static_cast<int>(items_.size()); }
    void setListCount(int n);  // raising adds empty items at the end
    int selection() const { return selection_; }
    void setSelection(int index);  // fails outside 1..count; scrolls the item into view
    int topItem() const { return topItem_; }
    // Kept between the first item and the first of the last full page.
    void setTopItem(int top);
    // Never further than the list is long, so that no turn of the wheel overflows.
    void scrollBy(int rows) { setTopItem(topItem_ + std::clamp(rows, -listCount(), listCount())); }
    int shownRows() const;  // whole rows that fit the height, at least one
    // The items from the first shown one, as many as the rows hold; none when the list is empty.
    std::span<const std::string> shownItems() const;
    std::string listValue() const;  // current item's text, "" when none
    void setListValue(std::string text);
    const std::string& dataSource() const { return dataSource_; }
    // "TABLE.COLUMN" shows that column's values, and goes on showing them as the table
    // changes until items are set by hand; "" detaches and empties the list.
    void setDataSource(std::string source);
    // A person's pick of the item at index: it becomes current, and the container hears.
    void choose(int index);

    void press(Point p) override;
    bool wheel(int rows) override;
    // Reads the column again when its table changed, keeping the current item where it
    // still is, else the place it stood at.
    void catchUp(bool askFiles) override;

  protected:
    void describeOwn(SnapshotWriter& out) const override;

  private:
    std::vector<std::string> items_;
    int selection_ = 0;
    int topItem_ = 1;
    std::string dataSource_;
    std::optional<ColumnReader> reader_;  // while the items are the column's
};

}  // namespace quen

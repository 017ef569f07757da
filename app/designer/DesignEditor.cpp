/*
 * Keeps one design file in memory, runs edits on it and writes it back when the file still holds
 * the text last read or written. An edit is applied first and judged afterwards by building the
 * whole design; a refusal undoes the step before it reaches the history. The file is compared with
 * the text in read_, which is therefore replaced after a read or save has succeeded.
 */
#include "app/designer/DesignEditor.h"

#include <system_error>

#include "app/designer/AtomicFile.h"
#include "app/designer/DesignEdits.h"
#include "app/designer/DesignWriter.h"
#include "host/core/Failure.h"

namespace quen {

namespace {

nlohmann::ordered_json readDesign(const std::filesystem::path& file, std::string& text) {
    text = readWholeFile(file);
    return readDesignText(text, "design " + file.string());
}

}  // namespace

// file_ and read_ are declared before doc_ and so exist already when readDesign uses the one and
// fills the other.
DesignEditor::DesignEditor(std::filesystem::path file, const DesignKeyOrder& order,
                           const ClassPalette& classes)
    : file_(std::move(file)), order_(order), classes_(&classes), doc_(readDesign(file_, read_)) {
    check();
}

void DesignEditor::check() const {
    design();
}

Design DesignEditor::design() const {
    return buildDesign(nlohmann::json::parse(doc_.json().dump()), file_.string());
}

void DesignEditor::edit(const nlohmann::json& edits) {
    auto step = runEdits(doc_, edits, *classes_);
    try {
        check();
    } catch (const Failure&) {
        step->undo(doc_);
        throw;
    }
    history_.push(std::move(step));
}

bool DesignEditor::undo() {
    return history_.undo(doc_);
}

bool DesignEditor::redo() {
    return history_.redo(doc_);
}

bool DesignEditor::fileUnchanged() const {
    try {
        return readWholeFile(file_) == read_;
    } catch (const Failure&) {
        return false;
    }
}

void DesignEditor::save() {
    if (!fileUnchanged())
        fail("the design " + file_.filename().string() +
             " was changed on disk since design mode read it; reload it to take up that "
             "change (yours are then lost), or save after copying yours elsewhere");
    const std::string out = text();
    writeFileAtomically(file_, out, true);
    // Set after the write, so a failed save leaves the design unsaved and the comparison text as
    // it was.
    read_ = out;
    history_.markSaved();
}

void DesignEditor::reload() {
    std::string text;
    // The new document is read and built apart first; a failure here leaves the current one and
    // its history untouched.
    DesignDocument fresh(readDesign(file_, text));
    buildDesign(nlohmann::json::parse(fresh.json().dump()), file_.string());
    doc_ = std::move(fresh);
    read_ = std::move(text);
    history_ = DesignHistory();
}

std::string DesignEditor::text() const {
    return writeDesign(doc_.json(), order_);
}

int DesignEditor::gridStep() const {
    const auto& form = doc_.form();
    if (form.contains("gridStep") && form.at("gridStep").is_number_integer())
        return form.at("gridStep").get<int>();
    return 15;
}

}  // namespace quen

#include "app/project/FormList.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <tuple>

#include "host/core/Failure.h"
#include "host/core/Folder.h"
#include "host/desktop/Design.h"

namespace quen {

std::vector<FormListing> listForms(const std::filesystem::path& dir) {
    std::vector<FormListing> forms;
    std::error_code ec;
    for (const FolderEntry& entry : listFolder(dir, ec)) {
        const auto& file = entry.path;
        if (file.extension() != ".json" || !entry.regularFile) continue;
        // A design gone by the time it is read is no form either.
        try {
            forms.push_back({file.stem().string(), loadDesign(file).title});
        } catch (const Failure&) {
            // Tables and other data share the directory; only designs are forms.
        }
    }
    std::sort(forms.begin(), forms.end(), [](const FormListing& a, const FormListing& b) {
        return std::tie(a.title, a.module) < std::tie(b.title, b.module);
    });
    return forms;
}

std::string formListJson(const std::vector<FormListing>& forms) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& f : forms) list.push_back({{"module", f.module}, {"title", f.title}});
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace quen

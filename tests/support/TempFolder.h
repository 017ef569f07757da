#pragma once
// A folder of one test's own under the temporary folder (quen-NAME-XXXXXX, made empty and
// unique to it, so that tests running side by side never share one), removed with all in it
// when the test is done with it, however the test ended.
#include <filesystem>
#include <string>

namespace quen::testing {

class TempFolder {
  public:
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }
    std::string string() const { return path_.string(); }
    std::filesystem::path operator/(const std::filesystem::path& name) const {
        return path_ / name;
    }

  private:
    std::filesystem::path path_;
};

}  // namespace quen::testing

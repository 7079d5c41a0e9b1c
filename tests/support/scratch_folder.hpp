/*
 * Ties a uniquely named directory to an object's lifetime; copying is off so that two objects
 * never delete the same one.
 */
#pragma once
// A fresh folder under the system's temporary folder for one test, removed afterwards.
#include <stdlib.h>

#include <filesystem>
#include <string>

namespace cafe_test {

class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& prefix = "cafe-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp overwrites the six X's in place, so pattern must be modifiable and end with
        // them.
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchFolder() {
        // Taking the error code keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace cafe_test

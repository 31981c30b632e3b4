#pragma once
// The model's log in a folder of its own while this lives, read back whole.
#include <filesystem>
#include <memory>
#include <string>

#include "corlane/logfile.h"
#include "model/model_log.h"
#include "tests/support/scoped_setting.h"
#include "tests/support/test_files.h"

class ModelLog {
public:
    std::string Text() const { return tavrix::test::ReadFolderText("logs"); }

private:
    static bool EmptyFolder()
    {
        std::filesystem::remove_all("logs");
        return std::filesystem::create_directory("logs");
    }

    bool created_ = EmptyFolder();
    ScopedHook<std::shared_ptr<qz::vok::logfile>> log_{
        SetModelLog, std::make_shared<qz::vok::logfile>("model", qz::vok::logfile::LOG_WARN, "logs", false)};
};

#pragma once
// A test fixture with a temporary folder whose files can be put into the file list; the list is
// emptied again after each test.
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

class LoadedFilesTest : public ::testing::Test {
protected:
    void TearDown() override { VTFileRepository::sharedFileRepository().set_files_for_testing({}); }
    void load(const QStringList& paths) {
        std::vector<VTFileWrapperPtr> files;
        for (const QString& p : paths)
            files.push_back(VTFileWrapper::fileWrapperWithPath(p));
        VTFileRepository::sharedFileRepository().set_files_for_testing(files);
    }
    QTemporaryDir dir;
};

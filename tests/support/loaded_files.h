#pragma once
// A test fixture with a temporary folder whose files can be put into the file list; the list is
// emptied again after each test. And a stand-in for the loaded files the actions and tokens ask.
#include "app/core/loaded_files.h"
#include "app/core/vt_file_repository.h"
#include "app/core/vt_file_wrapper.h"

#include <QMap>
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

// Loaded files that answer from what the test put in, installed for its own lifetime.
struct FakeLoadedFiles : LoadedFiles {
    FakeLoadedFiles() { LoadedFiles::set_current(this); }
    ~FakeLoadedFiles() override { LoadedFiles::set_current(nullptr); }
    quint64 loaded_file_count() override { return count; }
    std::optional<QVariantMap> metadata_for_file_at_path(const QString& path) override {
        if (!slots.contains(path))
            return std::nullopt;
        return slots.value(path);
    }
    void set_metadata_for_file_at_path(const QString& path, const QVariantMap& metadata) override {
        slots.insert(path, metadata);
    }
    quint64 count = 0;
    QMap<QString, QVariantMap> slots;
};

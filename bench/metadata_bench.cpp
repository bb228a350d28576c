// Expands an image-and-date format (pixel size from the image properties, capture date from
// EXIF) over 1,000 generated JPEG files: once with empty metadata slots (every file read), once
// with the slots filled (no file read at all).
#include "app/controllers/file_controller.h"
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "app/models/vantler_actions/image_action.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <cstdio>
#include <memory>

namespace {

constexpr int kFiles = 1000;

struct Fixture {
    QTemporaryDir dir;
    QStringList paths;
    std::shared_ptr<ChainVantler> chain;

    Fixture() {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString first = dir.filePath(QStringLiteral("template.jpg"));
        image.save(first, "JPEG");
        {
            auto img = Exiv2::ImageFactory::open(QFile::encodeName(first).toStdString(), false);
            img->readMetadata();
            Exiv2::ExifData data;
            data["Exif.Image.Make"] = "Bench";
            data["Exif.Image.Model"] = "Camera 1";
            data["Exif.Photo.DateTimeOriginal"] = "2012:01:05 15:09:02";
            img->setExifData(data);
            img->writeMetadata();
        }
        for (int i = 0; i < kFiles; ++i) {
            const QString p = dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QChar('0')));
            QFile::copy(first, p);
            paths.append(p);
        }

        ImageAction image_action;
        image_action.set_tag_fields(TokenAction::tag_fields_value(
            TokenList{ImageToken::width(), ImageToken::literal("x"), ImageToken::height(),
                      ImageToken::literal(" "), ImageToken::make(), ImageToken::literal(" "),
                      ImageToken::filename()}));
        DateTimeAction date_action;
        date_action.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
        chain = std::make_shared<ChainVantler>(
            VantlerList{std::shared_ptr<const Vantler>(image_action.vantler()),
                        std::shared_ptr<const Vantler>(date_action.vantler())});
    }

    void load_fresh_records() const {
        std::vector<VTFileWrapperPtr> files;
        files.reserve(kFiles);
        for (const QString& p : paths)
            files.push_back(VTFileWrapper::fileWrapperWithPath(p));
        VTFileRepository::sharedFileRepository().set_files_for_testing(std::move(files));
    }

    void name_all(benchmark::State& state) const {
        for (int i = 0; i < kFiles; ++i) {
            QString name = chain->stringByRenamingItemAtPath(paths[i], quint64(i));
            benchmark::DoNotOptimize(name);
        }
        state.SetItemsProcessed(state.items_processed() + kFiles);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ColdMetadata(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.load_fresh_records();
        state.ResumeTiming();
        f.name_all(state);
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ColdMetadata)->Unit(benchmark::kMillisecond);

void BM_WarmMetadata(benchmark::State& state) {
    Fixture& f = fixture();
    f.load_fresh_records();
    f.name_all(state); // fills every slot
    state.SetItemsProcessed(0);
    for (auto _ : state)
        f.name_all(state);
    state.counters["files_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WarmMetadata)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication app(argc, argv);
    // The tokens find each file's metadata slot through the files side, as in the program.
    LoadedFiles::set_current(&FileController::instance());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Shows what the format gives, as a check that the bench measures real names.
    fixture().load_fresh_records();
    std::printf("sample name: %s\n",
                qPrintable(fixture().chain->stringByRenamingItemAtPath(fixture().paths[0], 0)));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

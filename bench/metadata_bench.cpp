// Expands an image-and-date format (pixel size and camera make from the image properties,
// capture date from EXIF) over 1,000 generated JPEG files, each with its own date: once with
// empty metadata slots (every file read), once with the slots filled (no file read at all), and
// the plain five-action chain over the same files for comparison. The names are asked for as
// the program asks for them: through RenameController, handing each file's record to the chain.
// The run ends with the warm rate against its goal.
//
// A mixed folder (JPEG, HEIC, TIFF, PNG, MP4, MP3 and FLAC, as a phone's or a music player's
// folder holds them) is named with the image-and-date format and with a music format, every
// file read (empty slots), beside the same files read through the libraries alone (Exiv2's open
// and read of every file; TagLib's FileRef and properties of every file).
#include "app/controllers/file_controller.h"
#include "app/controllers/rename_controller.h"
#include "app/core/chain_vantler.h"
#include "app/core/vt_file_repository.h"
#include "app/models/tokens/date_time_token.h"
#include "app/models/tokens/image_token.h"
#include "app/models/tokens/music_token.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "app/models/vantler_actions/image_action.h"
#include "app/models/vantler_actions/music_action.h"
#include "bench_chains.h"
#include "support/camera_fixtures.h"
#include "support/media_fixtures.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <exiv2/bmffimage.hpp>
#include <exiv2/exiv2.hpp>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kFiles = 1000;
// Warm expansion of the image-and-date format, in files per second.
constexpr double kWarmGoal = 200000;

struct Fixture {
    QTemporaryDir dir;
    QStringList paths;
    std::vector<VTFileWrapperPtr> records;
    std::shared_ptr<ChainVantler> chain;
    std::shared_ptr<ChainVantler> plain_chain = bench_chains::five_action_chain();

    Fixture() {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString first = dir.filePath(QStringLiteral("template.jpg"));
        image.save(first, "JPEG");
        for (int i = 0; i < kFiles; ++i) {
            const QString p =
                dir.filePath(QStringLiteral("IMG_%1 Holiday.jpg").arg(i, 4, 10, QChar('0')));
            QFile::copy(first, p);
            auto img = Exiv2::ImageFactory::open(QFile::encodeName(p).toStdString(), false);
            img->readMetadata();
            Exiv2::ExifData data;
            data["Exif.Image.Make"] = "Bench";
            data["Exif.Image.Model"] = "Camera 1";
            // A date of its own for every file, as in a real folder of photos.
            char date[32];
            std::snprintf(date, sizeof date, "2012:%02d:%02d %02d:%02d:%02d", 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i * 7) % 60);
            data["Exif.Photo.DateTimeOriginal"] = date;
            img->setExifData(data);
            img->writeMetadata();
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

    // Records with empty metadata slots, loaded as the program's list.
    void load_fresh_records() {
        records.clear();
        records.reserve(kFiles);
        for (const QString& p : paths)
            records.push_back(VTFileWrapper::fileWrapperWithPath(p));
        VTFileRepository::sharedFileRepository().set_files_for_testing(records);
    }

    // Every file's name as the file list asks for it: the record at its list position.
    void name_all(benchmark::State& state, const std::shared_ptr<ChainVantler>& with) const {
        const RenameController& controller = RenameController::instance();
        for (int i = 0; i < kFiles; ++i) {
            QString name = controller.preview().new_name_for_file(records[i], quint64(i), with);
            benchmark::DoNotOptimize(name);
        }
        state.SetItemsProcessed(state.items_processed() + kFiles);
    }

    // The same through the path-only entry: each token finds the record by its path.
    void name_all_by_path(benchmark::State& state) const {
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

void count_files(benchmark::State& state) {
    state.counters["files_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFiles, benchmark::Counter::kIsRate);
}

void BM_ColdMetadata(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        state.PauseTiming();
        f.load_fresh_records();
        state.ResumeTiming();
        f.name_all(state, f.chain);
    }
    count_files(state);
}
// In real time: the files are read on the metadata readers' threads.
BENCHMARK(BM_ColdMetadata)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WarmMetadata(benchmark::State& state) {
    Fixture& f = fixture();
    f.load_fresh_records();
    f.name_all(state, f.chain); // fills every slot
    state.SetItemsProcessed(0);
    for (auto _ : state)
        f.name_all(state, f.chain);
    count_files(state);
}
BENCHMARK(BM_WarmMetadata)->Unit(benchmark::kMillisecond);

void BM_WarmMetadataByPath(benchmark::State& state) {
    Fixture& f = fixture();
    f.load_fresh_records();
    f.name_all(state, f.chain);
    state.SetItemsProcessed(0);
    for (auto _ : state)
        f.name_all_by_path(state);
    count_files(state);
}
BENCHMARK(BM_WarmMetadataByPath)->Unit(benchmark::kMillisecond);

void BM_PlainFiveActionChain(benchmark::State& state) {
    Fixture& f = fixture();
    f.load_fresh_records();
    for (auto _ : state)
        f.name_all(state, f.plain_chain);
    count_files(state);
}
BENCHMARK(BM_PlainFiveActionChain)->Unit(benchmark::kMillisecond);

// --- the mixed folder --------------------------------------------------------------------

constexpr int kEachKind = 100;
constexpr int kMixedFiles = kEachKind * 7;

struct MixedFolder {
    QTemporaryDir dir;
    QStringList paths;
    std::vector<VTFileWrapperPtr> records;
    std::shared_ptr<ChainVantler> image_chain;
    std::shared_ptr<ChainVantler> music_chain;

    MixedFolder() {
        namespace cf = camera_fixtures;
        const cf::TiffEntries camera{cf::ascii(0x10F, "Bench"), cf::ascii(0x110, "Camera 1"),
                                     cf::rationals(0x11A, {{300, 1}}),
                                     cf::rationals(0x11B, {{300, 1}})};
        const QTemporaryDir made;
        const auto file_bytes = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QVariantMap tags{{"ARTIST", "Bench Band"},
                               {"ALBUM", "Mixed"},
                               {"TITLE", "Song"},
                               {"TRACKNUMBER", "3/12"},
                               {"DATE", "2012"}};
        media_fixtures::write_mp3(made.filePath("t.mp3"), tags);
        media_fixtures::write_flac(made.filePath("t.flac"), tags);
        const QByteArray mp3 = file_bytes(made.filePath("t.mp3"));
        const QByteArray flac = file_bytes(made.filePath("t.flac"));
        for (int i = 0; i < kEachKind; ++i) {
            char date[32];
            std::snprintf(date, sizeof date, "2012:%02d:%02d %02d:%02d:%02d", 1 + i % 12,
                          1 + i % 28, i % 24, i % 60, (i * 7) % 60);
            const cf::TiffEntries dates{cf::ascii(0x9003, date)};
            const std::pair<const char*, QByteArray> kinds[] = {
                {"jpg", cf::jpeg(32, 24, cf::tiff(camera, dates))},
                {"heic", cf::heic()},
                {"tif", cf::tiff_image(32, 24, camera, dates)},
                {"png", cf::png(32, 24)},
                {"mp4", cf::mp4()},
                {"mp3", mp3},
                {"flac", flac},
            };
            for (const auto& [suffix, bytes] : kinds) {
                const QString p = dir.filePath(
                    QStringLiteral("file_%1.%2").arg(i, 4, 10, QChar('0')).arg(suffix));
                QFile f(p);
                f.open(QIODevice::WriteOnly);
                f.write(bytes);
                paths.append(p);
            }
        }
        ImageAction image_action;
        image_action.set_tag_fields(TokenAction::tag_fields_value(
            TokenList{ImageToken::width(), ImageToken::literal("x"), ImageToken::height(),
                      ImageToken::literal(" "), ImageToken::make(), ImageToken::literal(" "),
                      ImageToken::filename()}));
        DateTimeAction date_action;
        date_action.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
        image_chain = std::make_shared<ChainVantler>(
            VantlerList{std::shared_ptr<const Vantler>(image_action.vantler()),
                        std::shared_ptr<const Vantler>(date_action.vantler())});
        MusicAction music_action;
        music_action.set_tag_fields(TokenAction::tag_fields_value(
            TokenList{MusicToken::track(), MusicToken::literal(" "), MusicToken::artist(),
                      MusicToken::literal(" - "), MusicToken::album(), MusicToken::literal(" - "),
                      MusicToken::title(), MusicToken::literal(" "), MusicToken::year()}));
        music_chain = std::make_shared<ChainVantler>(
            VantlerList{std::shared_ptr<const Vantler>(music_action.vantler())});
    }

    void load_fresh_records() {
        records.clear();
        for (const QString& p : paths)
            records.push_back(VTFileWrapper::fileWrapperWithPath(p));
        VTFileRepository::sharedFileRepository().set_files_for_testing(records);
    }

    void name_all(const std::shared_ptr<ChainVantler>& with) const {
        const RenameController& controller = RenameController::instance();
        for (std::size_t i = 0; i < records.size(); ++i) {
            QString name = controller.preview().new_name_for_file(records[i], quint64(i), with);
            benchmark::DoNotOptimize(name);
        }
    }
};

MixedFolder& mixed() {
    static MixedFolder f;
    return f;
}

// Counted in real time: the tokens read on the metadata readers' threads, whose time the
// asking thread's clock does not see.
void count_mixed(benchmark::State& state) {
    state.counters["files_per_second"] =
        benchmark::Counter(double(state.iterations()) * kMixedFiles, benchmark::Counter::kIsRate);
}

void BM_MixedFolderImageAndDateTokens(benchmark::State& state) {
    MixedFolder& f = mixed();
    for (auto _ : state) {
        state.PauseTiming();
        f.load_fresh_records();
        state.ResumeTiming();
        f.name_all(f.image_chain);
    }
    count_mixed(state);
}
BENCHMARK(BM_MixedFolderImageAndDateTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MixedFolderMusicTokens(benchmark::State& state) {
    MixedFolder& f = mixed();
    for (auto _ : state) {
        state.PauseTiming();
        f.load_fresh_records();
        state.ResumeTiming();
        f.name_all(f.music_chain);
    }
    count_mixed(state);
}
BENCHMARK(BM_MixedFolderMusicTokens)->Unit(benchmark::kMillisecond)->UseRealTime();

// Exiv2 alone: open and read every file of the folder, as a program that asks it for each.
void BM_MixedFolderExiv2Alone(benchmark::State& state) {
    MixedFolder& f = mixed();
    Exiv2::enableBMFF(true);
    for (auto _ : state) {
        for (const QString& p : f.paths) {
            try {
                auto image = Exiv2::ImageFactory::open(QFile::encodeName(p).toStdString(), false);
                image->readMetadata();
                benchmark::DoNotOptimize(image->pixelWidth());
                benchmark::DoNotOptimize(image->exifData().count());
            } catch (const std::exception&) {
            }
        }
    }
    count_mixed(state);
}
BENCHMARK(BM_MixedFolderExiv2Alone)->Unit(benchmark::kMillisecond)->UseRealTime();

// TagLib alone: a FileRef and the property map of every file of the folder.
void BM_MixedFolderTagLibAlone(benchmark::State& state) {
    MixedFolder& f = mixed();
    for (auto _ : state) {
        for (const QString& p : f.paths) {
            TagLib::FileRef ref(QFile::encodeName(p).constData(), false);
            if (!ref.isNull())
                benchmark::DoNotOptimize(ref.file()->properties().size());
        }
    }
    count_mixed(state);
}
BENCHMARK(BM_MixedFolderTagLibAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Keeps each benchmark's rate for the summary at the end.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("files_per_second");
            if (it != run.counters.end())
                rates[run.run_name.function_name] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("LC_ALL", "C.UTF-8");
    QCoreApplication app(argc, argv);
    // Tokens without a record find it through the files side, as in the program.
    LoadedFiles::set_current(&FileController::instance());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Shows what the format gives, as a check that the bench measures real names.
    fixture().load_fresh_records();
    std::printf("sample name: %s\n",
                qPrintable(RenameController::instance().preview().new_name_for_file(
                    fixture().records[1], 1, fixture().chain)));
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto rate = [&](const char* name) {
        const auto it = reporter.rates.find(name);
        return it == reporter.rates.end() ? 0.0 : it->second;
    };
    std::printf("\nmixed folder (JPEG, HEIC, TIFF, PNG, MP4, MP3, FLAC), every file read:\n"
                "  image and date tokens %.0f files/s; Exiv2 alone %.0f files/s\n"
                "  music tokens %.0f files/s; TagLib alone %.0f files/s\n",
                rate("BM_MixedFolderImageAndDateTokens"), rate("BM_MixedFolderExiv2Alone"),
                rate("BM_MixedFolderMusicTokens"), rate("BM_MixedFolderTagLibAlone"));

    const auto warm = reporter.rates.find("BM_WarmMetadata");
    const auto plain = reporter.rates.find("BM_PlainFiveActionChain");
    if (warm != reporter.rates.end()) {
        std::printf("\nwarm image-and-date format: %.0f files/s; goal at least %.0f: %s "
                    "(%.2f of the goal)\n",
                    warm->second, kWarmGoal, warm->second >= kWarmGoal ? "met" : "NOT MET",
                    warm->second / kWarmGoal);
        if (plain != reporter.rates.end())
            std::printf("plain five-action chain: %.0f names/s; the format runs at %.2f of its "
                        "rate\n",
                        plain->second, warm->second / plain->second);
    }
    return 0;
}

/*
 * Checks which date ends up in a name for each source the action can be set to: modification time,
 * birth time, the two EXIF dates and the current time. A test writes a file, sets the source and,
 * where the default format will not do, a list of tokens, then compares the new name. Where no
 * date can be had, the name must stay as it is. Loading the files, or handing a record along with
 * the name, gives the image properties a place to be kept, which the tests prove by deleting the
 * file and renaming again.
 */
#include "app/models/tokens/date_time_token.h"
#include "app/models/vantler_actions/date_time_action.h"
#include "support/log_capture.h"
#include "support/media_fixtures.h"
#include "support/qt_printers.h"
#include "token_actions_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using token_actions_test::LoadedFiles;

using DateTimeActionFiles = LoadedFiles;

TEST_F(DateTimeActionFiles, TheDefaultFormatNamesAFileByItsModificationDate) {
    const QString p = path(QStringLiteral("IMG_1234.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(p, 4, 4));
    const QDateTime when(QDate(2012, 1, 5), QTime(15, 9, 2), Qt::LocalTime);
    ASSERT_TRUE(media_fixtures::set_modification_time(p, when.toSecsSinceEpoch()));
    DateTimeAction a;
    a.set_date_value(DateTimeAction::VTDateTimeVantlerDateModified);
    EXPECT_EQ(rename(a, p), QStringLiteral("IMG_1234 2012-01-05.jpg"));

    // The last day of 2012 is a Monday and belongs to the first ISO week of 2013, so a format
    // built on the week's year would give 2013 here. The same action must also pick up the changed
    // time instead of repeating the first date.
    const QDateTime new_year(QDate(2012, 12, 31), QTime(10, 0), Qt::LocalTime);
    ASSERT_TRUE(media_fixtures::set_modification_time(p, new_year.toSecsSinceEpoch()));
    EXPECT_EQ(rename(a, p), QStringLiteral("IMG_1234 2012-12-31.jpg"));
}

TEST_F(DateTimeActionFiles, CreationDateIsTheFilesBirthTimeWhenTheFileSystemKeepsOne) {
    const QString p = path(QStringLiteral("new.txt"));
    // The image content under a .txt name does not matter: the birth time belongs to the file,
    // whatever it holds.
    ASSERT_TRUE(media_fixtures::write_png(p, 1, 1));
    const QDateTime birth = QFileInfo(p).birthTime();
    DateTimeAction a;
    // No source is set, so this test also shows that a new action starts with the creation date.
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{DateTimeToken::date_time_token(QStringLiteral("yyyyMMddHHmmss"))}));
    // Not every file system records a birth time. Without one the name has to stay, and there is
    // no date left to compare.
    if (!birth.isValid()) {
        EXPECT_EQ(rename(a, p), QStringLiteral("new.txt"));
        return;
    }
    EXPECT_EQ(rename(a, p), birth.toString(QStringLiteral("yyyyMMddHHmmss")) + ".txt");
    // A path that is gone has no creation date: the name stays.
    EXPECT_EQ(rename(a, path(QStringLiteral("gone.txt"))), QStringLiteral("gone.txt"));
}

TEST_F(DateTimeActionFiles, ExifSourcesUseTheImagesDatesAndNothingElse) {
    const QString photo = path(QStringLiteral("photo.jpg"));
    // The two dates differ in every field, from year to second, so taking one for the other cannot
    // go unnoticed.
    ASSERT_TRUE(
        media_fixtures::write_jpeg(photo, 4, 4,
                                   {{"Exif.Photo.DateTimeOriginal", "2012:01:05 15:09:02"},
                                    {"Exif.Photo.DateTimeDigitized", "2013:02:06 16:10:03"}}));
    const QString png = path(QStringLiteral("plain.png"));
    ASSERT_TRUE(media_fixtures::write_png(png, 4, 4));
    const QString text = path(QStringLiteral("notes.txt"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
    f.close();
    QDir().mkpath(path(QStringLiteral("folder")));
    load({photo, png, text});

    DateTimeAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{DateTimeToken::date_time_token(QStringLiteral("yyyy-MM-dd HH.mm.ss"))}));
    a.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
    EXPECT_EQ(rename(a, photo), QStringLiteral("2012-01-05 15.09.02.jpg"));
    a.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFDigitized);
    EXPECT_EQ(rename(a, photo), QStringLiteral("2013-02-06 16.10.03.jpg"));
    // An image without EXIF dates, a text file and a folder that is not in the loaded list all
    // keep their names; none falls back to another date.
    for (const QString& p : {png, text, path(QStringLiteral("folder"))})
        EXPECT_EQ(rename(a, p), QFileInfo(p).fileName());

    // The properties read for a loaded image stay on its record: no second read.
    ASSERT_TRUE(QFile::remove(photo));
    EXPECT_EQ(rename(a, photo), QStringLiteral("2013-02-06 16.10.03.jpg"));
}

TEST_F(DateTimeActionFiles, ARecordHandedWithTheNameGivesItsDatesAndItsSlot) {
    const QString photo = path(QStringLiteral("held.jpg"));
    ASSERT_TRUE(media_fixtures::write_jpeg(
        photo, 4, 4, {{"Exif.Photo.DateTimeOriginal", "2012:01:05 15:09:02"}}));
    // With an empty list, a lookup by path finds no record, so kept properties can only come from
    // the record passed in below.
    load({}); // the record is in no list: only the caller has it
    const auto record = VTFileWrapper::fileWrapperWithPath(photo);
    DateTimeAction a;
    a.set_date_value(DateTimeAction::VTDateTimeVantlerDateEXIFOriginal);
    const auto v = a.vantler();
    const auto name = [&] {
        // The item gets a plain pointer to the record, so the shared pointer above has to stay
        // alive through each call.
        return v->stringByRenamingItem(RenameItem(record->filePath(), 0, record.get()));
    };
    EXPECT_EQ(name(), QStringLiteral("held 2012-01-05.jpg"));
    // The first call filled the record's slot; without that, the second one would have nothing to
    // read once the file is deleted.
    ASSERT_TRUE(record->metadata());
    ASSERT_TRUE(QFile::remove(photo));
    EXPECT_EQ(name(), QStringLiteral("held 2012-01-05.jpg")) << "read from the record's slot";
    EXPECT_EQ(rename(a, photo), QStringLiteral("held.jpg")) << "the path alone finds nothing";
}

TEST_F(DateTimeActionFiles, NowGivesTheCurrentDate) {
    DateTimeAction a;
    a.set_tag_fields(TokenAction::tag_fields_value(
        TokenList{DateTimeToken::date_time_token(QStringLiteral("yyyyMMdd"))}));
    // This value selects the current time, so the file named below need not exist.
    a.set_date_value(99);
    // The day is taken before and after the rename, because midnight may pass between them; either
    // day is right.
    const QString before = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QString name = rename(a, path(QStringLiteral("any.txt")));
    const QString after = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_TRUE(name == before + ".txt" || name == after + ".txt") << name.toStdString();
}

TEST_F(DateTimeActionFiles, AnUnknownSourceLeavesNamesAndIsLogged) {
    const QString p = path(QStringLiteral("a.txt"));
    DateTimeAction a;
    // A literal expands without a date, so a name that stays unchanged below shows that the source
    // itself was refused.
    a.set_tag_fields(TokenAction::tag_fields_value(TokenList{DateTimeToken::literal("fixed")}));
    const struct {
        QVariant value;
        // The refused value is written at the end of the line, so an unset one leaves nothing
        // after the blank. The text "10" and the fraction 10.5 are refused although the number 10
        // names a source.
        const char* line;
    } cases[] = {{QVariant(5), "invalid date value 5"},
                 {QVariant(), "invalid date value "},
                 {QVariant(QStringLiteral("10")), "invalid date value 10"},
                 {QVariant(10.5), "invalid date value 10.5"}};
    for (const auto& c : cases) {
        // A new capture for each case makes the first line the one that this case logged.
        LogCapture log;
        a.set_date_value(c.value);
        EXPECT_EQ(rename(a, p), QStringLiteral("a.txt"));
        ASSERT_FALSE(log.lines().isEmpty());
        EXPECT_EQ(log.lines().front(), QString::fromLatin1(c.line));
    }
    // A whole number stored as a real is the source it names; the literal needs no date.
    LogCapture log;
    a.set_date_value(10.0);
    EXPECT_EQ(rename(a, p), QStringLiteral("fixed.txt"));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(DateTimeActionFiles, ARecordWithoutDateValueKeepsTheDefault) {
    DateTimeAction a;
    a.assign_from_h(ActionRecord{{"identifier", "date and time"}});
    // A missing key leaves the source at 0, and the format of a new action stays in place as well.
    EXPECT_EQ(a.date_value(), QVariant(0));
    EXPECT_TRUE(TokenAction::token_list(a.tag_fields()).has_value());
}

TEST_F(DateTimeActionFiles, BuiltTransformsFollowTheSourceButKeepTheirTokens) {
    const QString p = path(QStringLiteral("f.txt"));
    ASSERT_TRUE(media_fixtures::write_png(p, 1, 1));
    ASSERT_TRUE(media_fixtures::set_modification_time(
        p, QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::LocalTime).toSecsSinceEpoch()));
    auto a = std::make_unique<DateTimeAction>();
    a->set_tag_fields(TokenAction::tag_fields_value(
        TokenList{DateTimeToken::date_time_token(QStringLiteral("yyyy"))}));
    // The transform is built while the source is the current time, then the source moves to the
    // modification date and the format to a literal. The expected 2001 shows that the transform
    // takes the new source but keeps its old tokens: otherwise the name would be the current year
    // or "new".
    a->set_date_value(99);
    const std::unique_ptr<Vantler> v = a->vantler();
    a->set_date_value(1);
    a->set_tag_fields(TokenAction::tag_fields_value(TokenList{DateTimeToken::literal("new")}));
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("2001.txt"));
    // The last source set before the action goes must still be known to the transform, so the
    // result stays 2001.
    a.reset(); // the transform outlives its action
    EXPECT_EQ(v->stringByRenamingItemAtPath(p, 0), QStringLiteral("2001.txt"));
}

TEST(DateTimeAction, TagFieldsOfTheWrongKindReadAsTheDefaultFormat) {
    LogCapture log;
    DateTimeAction a;
    a.assign_from_h(ActionRecord{{"identifier", "date and time"}, {"tag_fields", "oops"}});
    const std::optional<TokenList> tokens = TokenAction::token_list(a.tag_fields());
    ASSERT_TRUE(tokens);
    // Seven tokens make up the default format, so the unusable text was replaced by that format
    // and not by an empty list.
    EXPECT_EQ(tokens->size(), 7);
    EXPECT_FALSE(log.lines().isEmpty());
}

} // namespace

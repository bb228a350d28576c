/*
 * Runs a program to its end with QProcess, blocking without a time limit, and hands back its
 * joined output. run reports the status, while runCommand gives only the text and drops the
 * status.
 */
#include "Foundation/ns_task_command_runner.h"

#include <QProcess>
#include <QStringDecoder>

namespace {

bool run_process(const QString& executable, const QStringList& arguments, QByteArray* output,
                 int* status) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(executable, arguments);
    if (!process.waitForStarted(-1)) {
        *status = -1;
        return false;
    }
    // A program that reads its input now sees the end of it; otherwise it could wait forever, and
    // so would the unlimited wait below.
    process.closeWriteChannel();
    process.waitForFinished(-1);
    *output = process.readAll();
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return true;
}

} // namespace

namespace NSTask {

int run(const QString& executable, const QStringList& arguments, QString* output) {
    QByteArray bytes;
    int status = -1;
    run_process(executable, arguments, &bytes, &status);
    if (output)
        *output = QString::fromUtf8(bytes);
    return status;
}

std::optional<QString> runCommand(const QString& executable, const QStringList& arguments) {
    QByteArray bytes;
    int status = -1;
    // A program that exits with an error but wrote something still yields its text.
    if (!run_process(executable, arguments, &bytes, &status) || bytes.isEmpty())
        return std::nullopt;
    // A decoder object is used because fromUtf8 replaces bad bytes without reporting them.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace NSTask

#pragma once
// Programs that are not ours reading the files the program writes: Python's csv and json
// modules, openpyxl for workbooks and pdftotext for PDF documents (scripts/install-deps
// installs them). A reader that is missing or fails throws, naming it.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace kelvaro::testing {

// Writes the bytes to the file, for a reader to open.
inline void writeForReader(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the file for the reader");
}

// The program's standard output.
inline QByteArray runOutsideReader(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(30000))
        throw std::runtime_error(program.toStdString() + " cannot run: scripts/install-deps installs it");
    process.waitForFinished(300000);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed: " + process.readAllStandardError().toStdString());
    return process.readAllStandardOutput();
}

// A script for the system's Python 3 (where the Debian packages install their modules) that
// finds the file's path in sys.argv[1].
inline QByteArray runPython(const char* script, const QString& path) {
    return runOutsideReader(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"), QString::fromUtf8(script), path});
}

// The text of a PDF document, pages separated by form feeds, without the marks that pdftotext
// puts around right-to-left text of its own accord (U+202A to U+202E).
inline QString pdfText(const QString& path) {
    QString text = QString::fromUtf8(
        runOutsideReader(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, "-"}));
    text.remove(QRegularExpression(QStringLiteral("[\\x{202A}-\\x{202E}]")));
    return text;
}

// The words of a text.
inline QStringList pdfWordsOf(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

}  // namespace kelvaro::testing

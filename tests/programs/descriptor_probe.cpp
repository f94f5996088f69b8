// Started by the tests of what a process the application starts inherits: writes its process id,
// then where each descriptor it was born with leads (as /proc/self/fd tells), one to a line, and
// "fim"; then stays, holding them, until the report is removed (a minute at most).
//
//   descriptor_probe REPORT
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1)
        return 2;
    // Read before anything of its own is opened.
    QStringList held;
    for (const QString &fd : QDir(QStringLiteral("/proc/self/fd"))
                                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        held << QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + fd);
    QFile report(args.first());
    if (!report.open(QIODevice::WriteOnly))
        return 3;
    report.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n' + held.join('\n').toUtf8() +
                 "\nfim\n");
    report.close();
    for (int i = 0; i < 600 && QFileInfo::exists(args.first()); ++i)
        QThread::msleep(100);
    return 0;
}

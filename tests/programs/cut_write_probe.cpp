// Started by the tests of what a start removes: replaces a file as the application replaces the
// files it keeps (DurableFiles::replaceWith) and kills itself at a step of the replacement,
// leaving what a crash there leaves.
//
//   cut_write_probe FILE STEP
//
// STEP: "created" (the file being written is made, nothing in it yet), "part" (half of the new
// content written), "whole" (all of it written, not yet renamed over FILE).
#include "platform/DurableFiles.h"

#include <QCoreApplication>
#include <QFileDevice>

#include <csignal>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 2)
        return 2;
    const QString step = args.at(1);
    const QByteArray content(64 * 1024, 'n');
    try {
        DurableFiles::replaceWith(args.at(0), FileAccess::SellerAlone, [&](QFileDevice &file) {
            if (step == QLatin1String("created"))
                std::raise(SIGKILL);
            DurableFiles::write(file, content.left(content.size() / 2));
            file.flush();
            if (step == QLatin1String("part"))
                std::raise(SIGKILL);
            DurableFiles::write(file, content.mid(content.size() / 2));
            file.flush();
            if (step == QLatin1String("whole"))
                std::raise(SIGKILL);
        });
    } catch (const std::exception &) {
        return 1;
    }
    return 4; // no such step: the replacement went through
}

// Started by the tests of what a start removes: replaces the order logo of a documents folder as
// the settings do (LogoPedidoService) and kills itself at a step of the replacement, leaving what
// a crash there leaves.
//
//   logo_cut_probe DOCUMENTS PICTURE STEP
//
// STEP: "created" (the file being written is made, nothing in it yet), "filled" (all of the
// picture written), "synced" (on the disk, not yet renamed over the logo).
#include "platform/DocumentsLocation.h"
#include "platform/DurableFiles.h"
#include "platform/InMemoryPreferenceStore.h"
#include "services/LogoPedidoService.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <csignal>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 3)
        return 2;
    const QMap<QString, DurableFiles::ReplaceStep> steps = {
        {QStringLiteral("created"), DurableFiles::ReplaceStep::Created},
        {QStringLiteral("filled"), DurableFiles::ReplaceStep::Filled},
        {QStringLiteral("synced"), DurableFiles::ReplaceStep::Synced},
    };
    if (!steps.contains(args.at(2)))
        return 2;
    const DurableFiles::ReplaceStep cut = steps.value(args.at(2));
    DurableFiles::setReplaceStepHook([cut](DurableFiles::ReplaceStep step, const QString &path) {
        if (step == cut && QFileInfo(path).fileName() == LogoPedidoService::kArquivo)
            std::raise(SIGKILL);
    });
    InMemoryPreferenceStore preferences;
    FixedDocumentsLocation documents(args.at(0));
    LogoPedidoService service(preferences, documents);
    return service.setLogoFromFile(args.at(1)) ? 4 : 1; // 4: the replacement went through
}

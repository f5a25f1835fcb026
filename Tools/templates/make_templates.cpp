// Writes the score file of every built-in system template that names one
// into the folder given, as Resources/templates/ holds them.

#include "Mac/MacMFC/StartupRegistration.h"
#include "PresetScores.h"
#include "Score/NewRirSettings.h"
#include "Score/ScoreObjectFactory.h"
#include "Score/SystemTemplateList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    tv::RunStartupRegistration();
    tv::RegisterScoreObjectCreators(tv::CScoreObjectFactory::Global());
    // The folder must already exist, since opening a file for writing does not create it.
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const tv::CSystemTemplateList list;
    for (int i = 0; i < list.GetCount(); ++i) {
        // The custom entry is skipped but keeps its place in the count, so later presets still
        // pass their own list index, which becomes the system type in the settings.
        if (i == tv::CUSTOM_SYSTEM_TEMPLATE)
            continue;
        const tv::CSystemTemplate& preset = *list.GetTemplate(i);
        const std::vector<tv::BYTE> bytes = tv::MakePresetFile(preset, i);
        QFile file(folder.filePath(QString::fromUtf8(preset.file.GetString())));
        // The order matters: an empty result stops the test before open, which would truncate a
        // file already there. A short write counts as a failure too.
        if (bytes.empty() || !file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()))
                   != static_cast<qint64>(bytes.size())) {
            // The first failure ends the run, and files written before it stay in the folder.
            std::fprintf(stderr, "%s: not written\n", preset.file.GetString());
            return 1;
        }
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The project's folder rules, read from the sources: every include of a project file names its folder
// from the project root, and each folder includes only the folders it may use, so that dependencies
// point one way (the program's frame knows the subsystems, the subsystems never know the frame, and
// the transport, the core and the simulator know nothing above them).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// What each folder may include besides itself. A folder missing here fails the test: a new folder
// states its rule when it arrives.
const QMap<QString, QStringList>& Rules() {
    static const QMap<QString, QStringList> rules{
        {QStringLiteral("core"), {}},
        {QStringLiteral("device"), {}},
        {QStringLiteral("widgets"), {QStringLiteral("core")}},
        {QStringLiteral("simulator"), {QStringLiteral("device")}},
        {QStringLiteral("simulator/uhid"), {QStringLiteral("simulator"), QStringLiteral("device")}},
        {QStringLiteral("simulator/window"),
         {QStringLiteral("simulator"), QStringLiteral("device"), QStringLiteral("core"), QStringLiteral("widgets")}},
        {QStringLiteral("live"),
         {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device"), QStringLiteral("logs")}},
        {QStringLiteral("compression"),
         {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device"), QStringLiteral("live"),
          QStringLiteral("logs")}},
        {QStringLiteral("logs"), {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device")}},
        {QStringLiteral("reports"), {QStringLiteral("core"), QStringLiteral("widgets")}},
        {QStringLiteral("sensortest"),
         {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device"), QStringLiteral("reports")}},
        {QStringLiteral("service"), {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device")}},
        {QStringLiteral("update"), {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device")}},
        {QStringLiteral("resources"), {}},
        {QStringLiteral("updater"), {}},
        // The fuzz targets drive the readers of outside input; they never include the frame.
        {QStringLiteral("fuzz"),
         {QStringLiteral("core"), QStringLiteral("device"), QStringLiteral("logs"), QStringLiteral("reports"),
          QStringLiteral("update"), QStringLiteral("updater")}},
        {QStringLiteral("app"),
         {QStringLiteral("core"), QStringLiteral("widgets"), QStringLiteral("device"), QStringLiteral("live"),
          QStringLiteral("compression"), QStringLiteral("logs"), QStringLiteral("reports"), QStringLiteral("sensortest"), QStringLiteral("service"), QStringLiteral("update"),
          QStringLiteral("updater"), QStringLiteral("simulator"),
          QStringLiteral("simulator/window"), QStringLiteral("resources")}},
    };
    return rules;
}

// Folders of code that is not the program's: tests and benchmarks may use any library; only the
// frame's own tests, and the benchmarks that measure the real window, may include the frame.
bool OutsideTheProgram(const QString& folder) {
    return folder.startsWith(QLatin1String("tests")) || folder == QLatin1String("bench");
}

struct Include {
    QString file;   // the including file, relative to the root
    int line = 0;
    QString target; // as written between the quotes
};

QList<Include> ProjectIncludes(const QDir& root) {
    static const QRegularExpression directive(QStringLiteral(R"re(^\s*#\s*include\s+"([^"]+)")re"));
    QList<Include> found;
    QDirIterator it(root.absolutePath(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = root.relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1Char('.')))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        int line = 0;
        while (!file.atEnd()) {
            ++line;
            const QRegularExpressionMatch m = directive.match(QString::fromUtf8(file.readLine()));
            if (m.hasMatch())
                found.append({relative, line, m.captured(1)});
        }
    }
    return found;
}

// Files made by the build: forms compiled to headers and the meta-object code.
bool Generated(const QString& target) {
    const QString name = target.section(QLatin1Char('/'), -1);
    return name.startsWith(QLatin1String("ui_")) || name.endsWith(QLatin1String(".moc")) ||
           name.startsWith(QLatin1String("moc_"));
}

// The folder of a file relative to the root, as the rules name it: "live", "simulator/uhid".
QString FolderOf(const QString& relativeFile) {
    const QString folder = relativeFile.section(QLatin1Char('/'), 0, -2);
    if (Rules().contains(folder) || OutsideTheProgram(folder))
        return folder;
    return folder.section(QLatin1Char('/'), 0, 0);
}

QStringList Violations(const QDir& root) {
    QStringList problems;
    for (const Include& inc : ProjectIncludes(root)) {
        if (Generated(inc.target))
            continue;
        const QString where = QStringLiteral("%1:%2: \"%3\"").arg(inc.file).arg(inc.line).arg(inc.target);
        if (!inc.target.contains(QLatin1Char('/')) || !QFile::exists(root.filePath(inc.target))) {
            problems << where + QStringLiteral(" does not name a file by its folder from the project root");
            continue;
        }
        const QString from = FolderOf(inc.file);
        const QString to = FolderOf(inc.target);
        if (from == to)
            continue;
        if (OutsideTheProgram(from)) {
            const bool frameTest = from == QLatin1String("tests/app") || from == QLatin1String("bench");
            if (to == QLatin1String("app") && !frameTest)
                problems << where + QStringLiteral(" includes the program's frame from outside it");
            continue;
        }
        if (!Rules().contains(from)) {
            problems << where + QStringLiteral(" is in the folder %1, which has no rule yet").arg(from);
            continue;
        }
        if (OutsideTheProgram(to) || !Rules().value(from).contains(to))
            problems << where + QStringLiteral(" is a folder %1 may not use").arg(from);
    }
    return problems;
}

} // namespace

class TestFolderRules : public QObject {
    Q_OBJECT
private slots:
    void includesFollowTheFolderRules() {
        const QDir root(QStringLiteral(VX_SOURCE_DIR));
        const QList<Include> includes = ProjectIncludes(root);
        // The scan itself must have found the sources, or the rules would pass vacuously.
        QVERIFY2(includes.size() > 100, "too few includes found: the sources were not scanned");
        const QStringList problems = Violations(root);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The checker on a small tree of its own: each kind of wrong include is caught, right ones pass.
    void wrongIncludesAreFound_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wrong");
        QTest::newRow("device includes live") << "device/A.cpp" << "#include \"live/B.h\"" << true;
        QTest::newRow("core includes widgets") << "core/A.cpp" << "#include \"widgets/B.h\"" << true;
        QTest::newRow("simulator includes app") << "simulator/A.cpp" << "#include \"app/B.h\"" << true;
        QTest::newRow("live includes app") << "live/A.cpp" << "#include \"app/B.h\"" << true;
        QTest::newRow("a live test includes app") << "tests/live/A.cpp" << "#include \"app/B.h\"" << true;
        QTest::newRow("without its folder") << "live/A.cpp" << "#include \"B.h\"" << true;
        QTest::newRow("a folder with no rule") << "newthing/A.cpp" << "#include \"core/B.h\"" << true;
        QTest::newRow("the updater includes core") << "updater/A.cpp" << "#include \"core/B.h\"" << true;
        QTest::newRow("a fuzz target includes app") << "fuzz/A.cpp" << "#include \"app/B.h\"" << true;
        QTest::newRow("a fuzz target includes live") << "fuzz/A.cpp" << "#include \"live/B.h\"" << true;
        QTest::newRow("a fuzz target includes core") << "fuzz/A.cpp" << "#include \"core/B.h\"" << false;
        QTest::newRow("live includes device") << "live/A.cpp" << "#include \"device/B.h\"" << false;
        QTest::newRow("app includes live") << "app/A.cpp" << "#include \"live/B.h\"" << false;
        QTest::newRow("an app test includes app") << "tests/app/A.cpp" << "#include \"app/B.h\"" << false;
        QTest::newRow("a generated form") << "app/A.cpp" << "#include \"ui_Unit2.h\"" << false;
    }
    void wrongIncludesAreFound() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QFETCH(bool, wrong);
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        const QDir root(temp.path());
        for (const char* header : {"live/B.h", "widgets/B.h", "app/B.h", "core/B.h", "device/B.h", "live/A.cpp"}) {
            QVERIFY(root.mkpath(QFileInfo(root.filePath(header)).path()));
            QFile f(root.filePath(header));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(root.mkpath(QFileInfo(root.filePath(file)).path()));
        QFile source(root.filePath(file));
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(text.toUtf8() + '\n');
        source.close();
        const QStringList problems = Violations(root);
        QCOMPARE(problems.size(), wrong ? 1 : 0);
    }
};

QTEST_APPLESS_MAIN(TestFolderRules)
#include "tst_folderrules.moc"

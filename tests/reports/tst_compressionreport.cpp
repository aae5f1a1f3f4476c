// SPDX-License-Identifier: GPL-3.0-or-later
// The compression report: its named values, the PDF read back with poppler's tools (one A4 page, the
// author, the texts, each picture in its cell, the placeholder for cylinders not measured), the captions
// following the language, and a PDF replaced only whole.
#include "reports/CompressionReport.h"

#include "tests/reports/PdfTools.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Resolution for rasterising pages; every pdf::Share call gets the same value, so its millimetre
// rectangles land on the right pixels of the raster.
constexpr int Dpi = 50;
const QColor LogoColour(30, 170, 60);
const QColor White(255, 255, 255);
// The six picture colours are all distinct from each other and from white and the logo colour, so
// a cell showing another cylinder's picture, or none, cannot pass the colour checks in
// pdfPictures.
const std::array<QColor, 6> CylinderColours{QColor(20, 60, 220),  QColor(230, 200, 20), QColor(150, 40, 190),
                                            QColor(20, 190, 200), QColor(240, 130, 20), QColor(110, 80, 40)};

// Where the layout puts cylinder k's picture and the logo on the page, millimetres.
QRectF CylinderCell(int k) {
    // Cylinders are laid out two per row: k % 2 picks the column and k / 2 the row. For k = 3 that
    // is column 98 and row 81, so the cell starts at (108, 127) mm and measures 91 x 51 mm.
    constexpr double Column[2] = {1, 98};
    constexpr double Row[3] = {18, 81, 144.5};
    return QRectF(10 + Column[k % 2], 10 + 36 + Row[k / 2], 91, 51);
}
// The logo's box, in the same millimetre coordinates as the cylinder cells.
const QRectF LogoBox(10, 10 + 9, 32, 25);

// Fills a whole image with one colour, so any part of its printed area can be compared against
// that colour. QImage::save picks the file format from the suffix (png for the logo, bmp for the
// cylinders) and returns false if the file cannot be written.
bool SaveSolid(const QString& path, int width, int height, const QColor& colour) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// The folder only prefixes the paths; nothing is read or written here. values_data and values pass
// "/work", where no file exists, and still expect Prepare to succeed.
CompressionReportInput Input(const QString& folder) {
    CompressionReportInput in;
    in.workshop = {QStringLiteral("Автосервис Гараж"), QStringLiteral("ул. Лесная, 5"),
                   QStringLiteral("garage@example.org"), QStringLiteral("+7 900 123-45-67")};
    in.executor = {QStringLiteral("Иванов"), QStringLiteral("Пётр"), QStringLiteral("Сергеевич")};
    in.logoPath = QDir(folder).filePath(QStringLiteral("logo.png"));
    in.autoName = QStringLiteral("Lada Vesta");
    // The two spaces after the colon come back as one in pdfTexts' expected text. The repeated
    // sentence makes the conclusion long enough to wrap onto a third line, which pdfTexts checks
    // by looking for ink.
    in.comment = QStringLiteral("Не исправен:  цилиндр 2, цилиндр 5, ") +
                 QStringLiteral("проверка повторена. ").repeated(8) + QStringLiteral("Конец заключения");
    // Cylinders 1, 3 and 6 (indices 0, 2, 5) are finished, and their maxima 12, 9 and 11 must be
    // printed. The other three are unfinished, which accounts for the counts of 3 in pdfTexts. The
    // 0 for cylinder 4 must never appear as a compression value.
    in.maxima = {12, 14, 9, 0, 7, 11};
    in.finished = {true, false, true, false, false, true};
    for (int k = 0; k < 6; ++k)
        in.pictures[k] = QDir(folder).filePath(QStringLiteral("Report/Report_pressure_%1.bmp").arg(k + 1));
    return in;
}

// The pictures the report reads: the logo, a picture of each cylinder's own colour.
bool WritePictures(const CompressionReportInput& in) {
    // The Report subfolder must exist before the bmp files can be saved into it. Because of &&,
    // the first failure stops every later write, and false is returned.
    bool ok = QDir().mkpath(QFileInfo(in.pictures[0]).path()) && SaveSolid(in.logoPath, 60, 40, LogoColour);
    for (int k = 0; k < 6; ++k)
        ok = ok && SaveSolid(in.pictures[k], 640, 360, CylinderColours[k]);
    return ok;
}

const QColor CurvesColour(90, 140, 200);
const QColor Sound(0x16, 0xa3, 0x4a);
const QColor Faulty(0xdc, 0x26, 0x26);

// Cylinders 1, 3 and 6 measured, as the frame hands them in: 3 below the threshold.
CompressionComparison Comparison() {
    CompressionComparison comparison;
    // One flat colour fills the curves' picture, so comparisonPage can find its box on the drawn
    // page by colour.
    comparison.curves = QImage(1800, 900, QImage::Format_RGB32);
    comparison.curves.fill(CurvesColour);
    comparison.threshold = 80;
    comparison.startLevel = 5;
    comparison.sound = Sound;
    comparison.faulty = Faulty;
    // Only indices 0, 2 and 5 are set; the other three stay default-constructed and must print as
    // "нет измерения" with an empty bar slot. Index 2 (9 bar, 75 %) has its fourth value true, and
    // its row is expected with "ниже порога" and a bar in the faulty colour. The other two are
    // expected in the sound colour.
    comparison.cylinders[0] = {true, 12, 100, false, QColor(0, 0x72, 0xb2)};
    comparison.cylinders[2] = {true, 9, 75, true, QColor(0, 0x9e, 0x73)};
    comparison.cylinders[5] = {true, 11, 91, false, QColor(0xd5, 0x5e, 0)};
    return comparison;
}

// English for the report's texts, as the translation file carries them.
class English : public QTranslator {
public:
    // Reports itself as non-empty even though no translation file is loaded; the translations come
    // only from the table in translate().
    bool isEmpty() const override { return false; }
    // Returning a null string for another context or an unknown source tells Qt there is no
    // translation here, so it falls back to the source text. Anything the report draws outside the
    // CompressionReport context therefore stays Russian.
    QString translate(const char* context, const char* source, const char*, int) const override {
        // The locale name is the one entry that is not a caption. With this translator installed,
        // dateFollowsLanguage expects the English layout dd/MM/yyyy.
        static const QHash<QString, QString> table{
            {QStringLiteral("Компрессия = %1 бар"), QStringLiteral("Compression: %1 bar")},
            {QStringLiteral("не измерялся"), QStringLiteral("not measured")},
            {QStringLiteral("Нет измерения"), QStringLiteral("No measurement")},
            {QStringLiteral("Цилиндр"), QStringLiteral("Cylinder")},
            {QStringLiteral("Исполнитель"), QStringLiteral("Technician")},
            {QStringLiteral("Заключение"), QStringLiteral("Conclusion")},
            {QStringLiteral("Автомобиль"), QStringLiteral("Vehicle")},
            {QStringLiteral("ru_RU"), QStringLiteral("en_GB")},
        };
        if (qstrcmp(context, "CompressionReport") != 0)
            return {};
        return table.value(QString::fromUtf8(source));
    }
};

} // namespace

class TestCompressionReport : public QObject {
    Q_OBJECT
private slots:
    // Each row names a value the report is asked for. The caption column says whether
    // frxDsCaptionsGetValue or frxCompressiaGetValue answers. "untouched" as the expected value
    // means the getter must leave its output as it found it.
    void values_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("caption"); // asked of the captions rather than the record
        QTest::addColumn<QVariant>("expected");
        const QVariant untouched = QStringLiteral("untouched");
        const CompressionReportInput in = Input(QStringLiteral("/work"));
        QTest::newRow("family name") << "Ispolnitel_FirstName" << false << QVariant(in.executor.FirstName);
        QTest::newRow("given name") << "Ispolnitel_Name" << false << QVariant(in.executor.Name);
        QTest::newRow("patronymic") << "Ispolnitel_Otchestvo" << false << QVariant(in.executor.Patronymic);
        QTest::newRow("company") << "Compani_Name" << false << QVariant(in.workshop.Name);
        QTest::newRow("phone") << "Compani_Phon" << false << QVariant(in.workshop.Phone);
        QTest::newRow("address") << "Compani_Adres" << false << QVariant(in.workshop.Address);
        QTest::newRow("mail") << "Compani_Mail" << false << QVariant(in.workshop.Email);
        QTest::newRow("logo") << "Compani_Logo" << false << QVariant(in.logoPath);
        QTest::newRow("car") << "Auto_Name" << false << QVariant(in.autoName);
        QTest::newRow("comment") << "Comment" << false << QVariant(in.comment);
        // Index 5 is finished, so its picture path is handed out. Index 1 is unfinished, so it
        // gets an empty path instead and the "Нет измерения" placeholder.
        QTest::newRow("finished picture") << "Isp5_Picture" << false << QVariant(in.pictures[5]);
        QTest::newRow("unfinished picture") << "Isp1_Picture" << false << QVariant(QString());
        QTest::newRow("unfinished placeholder")
            << "Isp1_Missing" << false << QVariant(QStringLiteral("Нет измерения"));
        QTest::newRow("finished placeholder") << "Isp0_Missing" << false << QVariant(QString());
        QTest::newRow("finished maximum")
            << "Isp0_Max" << false << QVariant(QStringLiteral("Компрессия = 12 бар"));
        // Index 3 is unfinished with a maximum of 0, and gets "не измерялся" instead of a
        // compression of 0.
        QTest::newRow("unfinished maximum")
            << "Isp3_Max" << false << QVariant(QStringLiteral("не измерялся"));
        // Lookups are case-sensitive, only indices 0 to 5 exist, and the two getters do not share
        // names: "Cilinder" is known only to the captions and "Comment" only to the record.
        QTest::newRow("names are exact") << "isp0_max" << false << untouched;
        QTest::newRow("no seventh cylinder") << "Isp6_Max" << false << untouched;
        QTest::newRow("a caption in the record") << "Cilinder" << false << untouched;
        QTest::newRow("cylinder") << "Cilinder" << true << QVariant(QStringLiteral("Цилиндр"));
        QTest::newRow("executor") << "Executor" << true << QVariant(QStringLiteral("Исполнитель"));
        QTest::newRow("conclusion") << "Report" << true << QVariant(QStringLiteral("Заключение"));
        QTest::newRow("automobile") << "Automobile" << true << QVariant(QStringLiteral("Автомобиль"));
        QTest::newRow("a field in the captions") << "Comment" << true << untouched;
    }
    void values() {
        QFETCH(QString, name);
        QFETCH(bool, caption);
        QFETCH(QVariant, expected);
        // A new report per row, prepared from Input's values. Prepare is required before either
        // getter; failedExport shows that an unprepared report refuses to export.
        CompressionReport report;
        report.Source = [] { return Input(QStringLiteral("/work")); };
        QVERIFY(report.Prepare());
        // Preset to the sentinel so rows expecting "untouched" can prove an unknown name leaves
        // the output unchanged.
        QVariant value = QStringLiteral("untouched");
        if (caption)
            report.frxDsCaptionsGetValue(name, value);
        else
            report.frxCompressiaGetValue(name, value);
        QCOMPARE(value, expected);
    }

    // One A4 page with the author and real text: the workshop, the executor, the car, every cylinder's
    // maximum and the whole conclusion.
    void pdfTexts() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReport report;
        report.Source = [&] { return Input(dir.path()); };
        QVERIFY(WritePictures(Input(dir.path())));
        QVERIFY(report.Prepare());
        const QString out = dir.filePath(QStringLiteral("report.pdf"));
        QString error;
        // The error string is only shown when the export fails.
        QVERIFY2(report.ExportPdf(out, &error), qPrintable(error));

        QString failure;
        const QString info = pdf::Info(out, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(pdf::InfoField(info, QStringLiteral("Pages")), QStringLiteral("1"));
        QVERIFY2(pdf::InfoField(info, QStringLiteral("Page size")).contains(QStringLiteral("(A4)")),
                 qPrintable(info));
        // The author comes from the report itself, not from the input.
        QCOMPARE(pdf::InfoField(info, QStringLiteral("Author")), QStringLiteral("Вардо VX1"));

        // Only the first page is checked here; value(0) gives an empty string if the tool returns
        // no pages, and the contains checks then fail with the reason.
        const QString text = pdf::Pages(out, &failure).value(0);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QStringList expected{
            QStringLiteral("Автосервис Гараж"),
            QStringLiteral("ул. Лесная, 5"),
            QStringLiteral("+7 900 123-45-67"),
            QStringLiteral("garage@example.org"),
            QStringLiteral("Исполнитель: Иванов Пётр Сергеевич"),
            QStringLiteral("Автомобиль: Lada Vesta"),
            QStringLiteral("Заключение: Не исправен: цилиндр 2, цилиндр 5,"),
            QStringLiteral("Конец заключения"),
        };
        for (const QString& piece : expected)
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + text));
        // The conclusion wraps inside its box: the start of its third line has ink.
        const QImage page = pdf::Raster(out, Dpi, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // The strip at the left edge where the conclusion's third line starts: at least 3 % of it
        // must be non-white.
        QVERIFY(pdf::Share(page, QRectF(11, 10 + 36 + 197 + 9.5, 20, 2.5), Dpi, White) < 0.97);
        const CompressionReportInput in = Input(dir.path());
        for (int k = 0; k < 6; ++k) {
            // Every cylinder has its caption. Only finished ones print their maximum; the other
            // three each show "не измерялся" and "Нет измерения".
            QVERIFY2(text.contains(QStringLiteral("Цилиндр %1").arg(k + 1)), qPrintable(text));
            if (in.finished[k])
                QVERIFY2(text.contains(QStringLiteral("Компрессия = %1 бар").arg(in.maxima[k])),
                         qPrintable(text));
        }
        QCOMPARE(text.count(QStringLiteral("не измерялся")), 3);
        QCOMPARE(text.count(QStringLiteral("Нет измерения")), 3);
        QVERIFY(!text.contains(QStringLiteral("Компрессия = 0")));
    }

    // Each cell shows its own cylinder's picture when finished and only a line of text otherwise; a
    // picture whose file is missing stays empty and the logo box is empty without a logo, the rest still
    // prints.
    void pdfPictures_data() {
        // With no logo, the logo path is cleared. missingPicture names the cylinder whose file is
        // deleted after writing.
        QTest::addColumn<bool>("logo");
        QTest::addColumn<int>("missingPicture"); // -1 for none
        QTest::newRow("all files") << true << -1;
        // Index 2 is a finished cylinder, so deleting its file turns a cell that would show
        // blue-violet into an empty one.
        QTest::newRow("files missing") << false << 2;
    }
    void pdfPictures() {
        QFETCH(bool, logo);
        QFETCH(int, missingPicture);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReportInput in = Input(dir.path());
        // The files are written from the full input before any of them is removed or the logo path
        // is cleared.
        QVERIFY(WritePictures(in));
        if (!logo)
            in.logoPath.clear();
        if (missingPicture >= 0)
            QVERIFY(QFile::remove(in.pictures[missingPicture]));
        CompressionReport report;
        report.Source = [&] { return in; };
        QVERIFY(report.Prepare());
        const QString out = dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(report.ExportPdf(out));

        QString failure;
        const QImage page = pdf::Raster(out, Dpi, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (int k = 0; k < 6; ++k) {
            // A cell holds its own colour only when the cylinder is finished and its file exists;
            // otherwise it is expected white.
            const QColor expected = in.finished[k] && k != missingPicture ? CylinderColours[k] : White;
            // The 3 mm inset keeps cell borders out of the sample. A white cell may be up to 15 %
            // ink, leaving room for its line of text, while a picture must cover 95 %.
            const QRectF inside = CylinderCell(k).adjusted(3, 3, -3, -3);
            QVERIFY2(pdf::Share(page, inside, Dpi, expected) > (expected == White ? 0.85 : 0.95),
                     qPrintable(QStringLiteral("cylinder %1").arg(k + 1)));
        }
        // The logo keeps its own size (60 x 40 pixels, about 16 x 11 mm) in the middle of its box.
        const QRectF middle(LogoBox.center() - QPointF(5, 3), QSizeF(10, 6));
        // A strip just inside the box's left edge must be pure white, so the logo is neither
        // stretched to the box nor pushed against its edge, whether or not there is a logo.
        const QRectF edge(LogoBox.left() + 1, LogoBox.top() + 2, 5, 20);
        QCOMPARE(pdf::Share(page, middle, Dpi, LogoColour) > 0.95, logo);
        QCOMPARE(pdf::Share(page, edge, Dpi, White), 1.0);
        // The rest of the page still prints when files are missing.
        QVERIFY(pdf::Pages(out, &failure).value(0).contains(QStringLiteral("Автосервис Гараж")));
    }

    // Switching the language between two reports changes the captions and the maximum texts; the values stay.
    void languageSwitch() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReport report;
        report.Source = [&] { return Input(dir.path()); };
        // Calls Prepare before each export, so the second PDF picks up the translator installed in
        // between. "not exported" makes a failed export show up in the contains messages instead
        // of matching nothing silently.
        const auto textOf = [&](const QString& name) {
            QString failure;
            const QString out = dir.filePath(name);
            if (!report.Prepare() || !report.ExportPdf(out))
                return QStringLiteral("not exported");
            return pdf::Pages(out, &failure).value(0);
        };
        const QString russian = textOf(QStringLiteral("ru.pdf"));
        English english;
        // Installing the translator changes QCoreApplication::translate for the whole process. It
        // is removed straight after the export, before any check, because a failing check returns
        // from the slot.
        QVERIFY(QCoreApplication::installTranslator(&english));
        const QString translated = textOf(QStringLiteral("en.pdf"));
        QCoreApplication::removeTranslator(&english);

        QVERIFY2(russian.contains(QStringLiteral("Цилиндр 1")), qPrintable(russian));
        QVERIFY(!russian.contains(QStringLiteral("Cylinder")));
        // Captions and maximum texts are in English, while the values are unchanged: the executor,
        // the comment and the workshop stay Russian.
        for (const QString& piece :
             {QStringLiteral("Cylinder 1"), QStringLiteral("Cylinder 6"),
              QStringLiteral("Technician: Иванов Пётр Сергеевич"), QStringLiteral("Vehicle: Lada Vesta"),
              QStringLiteral("Conclusion: Не исправен"), QStringLiteral("Compression: 12 bar"),
              QStringLiteral("not measured"), QStringLiteral("No measurement"),
              QStringLiteral("Автосервис Гараж")})
            QVERIFY2(translated.contains(piece),
                     qPrintable(piece + QStringLiteral(" missing from: ") + translated));
        QVERIFY(!translated.contains(QStringLiteral("Цилиндр")) &&
                !translated.contains(QStringLiteral("Компрессия")) &&
                !translated.contains(QStringLiteral("не измерялся")) &&
                !translated.contains(QStringLiteral("Нет измерения")));
        // The Russian report was drawn before the translator was installed, so it must not contain
        // the English texts.
        QVERIFY(!russian.contains(QStringLiteral("No measurement")) &&
                !russian.contains(QStringLiteral("not measured")));
    }

    // The date follows the language the report is drawn in, whatever the system's locale.
    void dateFollowsLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("format");
        QTest::newRow("Russian") << false << "dd.MM.yyyy";
        QTest::newRow("English") << true << "dd/MM/yyyy";
    }
    void dateFollowsLanguage() {
        QFETCH(bool, english);
        QFETCH(QString, format);
        // Keeps the default locale to restore it. The default is then set to C, so a date
        // correctly shaped for its language cannot come from the process's default locale.
        const QLocale system;
        QLocale::setDefault(QLocale::c());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReport report;
        report.Source = [&] { return Input(dir.path()); };
        English translator;
        if (english)
            QVERIFY(QCoreApplication::installTranslator(&translator));
        // Reading the date before and after the export allows either day to match when midnight
        // falls in between.
        const QDate before = QDate::currentDate();
        QVERIFY(report.Prepare());
        const bool exported = report.ExportPdf(dir.filePath(QStringLiteral("report.pdf")));
        const QDate after = QDate::currentDate();
        // The translator and locale are restored before the first check, since a failing check
        // would return early and leave them changed for later tests.
        QCoreApplication::removeTranslator(&translator);
        QLocale::setDefault(system);
        QVERIFY(exported);
        QString failure;
        const QString text = pdf::Pages(dir.filePath(QStringLiteral("report.pdf")), &failure).value(0);
        QVERIFY2(text.contains(before.toString(format)) || text.contains(after.toString(format)),
                 qPrintable(text));
        // The C locale's short date must not appear, ruling out a date formatted from the default
        // locale.
        QVERIFY(!text.contains(QLocale::c().toString(before, QLocale::ShortFormat)));
    }

    // The comparison goes onto a second page when attached: its title, the car, the alignment, the
    // threshold, a row per cylinder (an empty one for a cylinder not measured) with its bar in the sound or
    // the faulty colour; without it the report keeps its one page.
    void comparisonPage_data() {
        QTest::addColumn<bool>("attached");
        QTest::newRow("attached") << true;
        QTest::newRow("not attached") << false;
    }
    void comparisonPage() {
        QFETCH(bool, attached);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReportInput in = Input(dir.path());
        QVERIFY(WritePictures(in));
        // Without this, the input carries no comparison and the report must stay one page.
        if (attached)
            in.comparison = Comparison();
        CompressionReport report;
        report.Source = [&] { return in; };
        QVERIFY(report.Prepare());
        const QString out = dir.filePath(QStringLiteral("report.pdf"));
        QString error;
        QVERIFY2(report.ExportPdf(out, &error), qPrintable(error));

        QString failure;
        QCOMPARE(pdf::InfoField(pdf::Info(out, &failure), QStringLiteral("Pages")),
                 attached ? QStringLiteral("2") : QStringLiteral("1"));
        const QStringList pages = pdf::Pages(out, &failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(pages.size(), attached ? 2 : 1);
        // The comparison's title must not leak onto the first page, and the first page must keep
        // its usual contents.
        QVERIFY(!pages[0].contains(QStringLiteral("Сравнение цилиндров")));
        QVERIFY(pages[0].contains(QStringLiteral("Компрессия = 12 бар")));
        if (!attached)
            return;
        const QString text = pages[1];
        // The row texts follow Comparison(): value, percentage, and "ниже порога" only for
        // cylinder 3. Cylinder 2 was not set and reads "нет измерения".
        for (const QString& piece :
             {QStringLiteral("Сравнение цилиндров"), QStringLiteral("Автомобиль: Lada Vesta"),
              QStringLiteral("выше уровня старта 5."), QStringLiteral("порог исправности 80 %"),
              QStringLiteral("Цилиндр 1 12 бар · 100 %"), QStringLiteral("Цилиндр 2 нет измерения"),
              QStringLiteral("Цилиндр 3 9 бар · 75 % — ниже порога"),
              QStringLiteral("Цилиндр 6 11 бар · 91 %")})
            QVERIFY2(text.contains(piece), qPrintable(piece + QStringLiteral(" missing from: ") + text));

        // The page drawn: the curves' picture in its box, each bar in its colour along its share of the
        // track, the empty slot unfilled.
        const QImage page = pdf::Raster(out, Dpi, &failure, 2);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(pdf::Share(page, QRectF(10 + 60, 10 + 17 + 20, 60, 50), Dpi, CurvesColour) > 0.95);
        // The rectangle of a 2 mm strip inside cylinder k's bar, between the fractions from and to
        // of a 190 mm track. For k = 2, from 0.05 to 0.7, it starts at (19.5, 183.5) mm and is
        // 123.5 mm wide.
        const auto bar = [](int k, double from, double to) {
            return QRectF(10 + 190 * from, 10 + 138 + k * 14 + 6 + 1.5, 190 * (to - from), 2);
        };
        QVERIFY(pdf::Share(page, bar(0, 0.05, 0.95), Dpi, Sound) > 0.9);
        // Cylinder 3 is at 75 %, so the faulty colour must fill the track up to 0.7 and be absent
        // from 0.8 to 0.95.
        QVERIFY(pdf::Share(page, bar(2, 0.05, 0.7), Dpi, Faulty) > 0.9);
        QCOMPARE(pdf::Share(page, bar(2, 0.8, 0.95), Dpi, Faulty), 0.0);
        // Cylinder 2 has no measurement, so its slot holds neither bar colour.
        QCOMPARE(pdf::Share(page, bar(1, 0.05, 0.95), Dpi, Sound) +
                     pdf::Share(page, bar(1, 0.05, 0.95), Dpi, Faulty),
                 0.0);
    }

    // Long texts in the text fields: every word reaches the pages and stays inside its own box; a long
    // conclusion goes on over a second page.
    void longTexts_data() {
        // Names the input field to replace with the long text, and the page count the PDF must
        // then have.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pages");
        QTest::newRow("address") << "address"
                                 << "г. Санкт Петербург, Выборгское шоссе, дом 212, корпус 3, литера А, "
                                    "въезд со стороны парковки"
                                 << 1;
        QTest::newRow("company")
            << "company"
            << "Общество с ограниченной ответственностью Автосервис на Лесной улице и партнёры" << 1;
        QTest::newRow("car")
            << "car"
            << "Lada Vesta SW Cross 1.8 АМТ, гос. номер А 123 ВС 178, VIN XTA GFK330 K0123456, "
               "пробег 123456 км, владелец Петров"
            << 1;
        QTest::newRow("phone")
            << "phone"
            << "+7 900 123 45 67 (приемка), +7 812 765 43 21 (сервис), +7 921 000 11 22 (запчасти)" << 1;
        QTest::newRow("mail") << "mail"
                              << "service.department@avtoservis.garazh.example.org, "
                                 "zapchasti.i.soputstvuyushchie@example.org"
                              << 1;
        QTest::newRow("executor")
            << "executor"
            << "Константинопольский Александр-Христофор Вольдемарович Дополнительное Имя" << 1;
        // 420 words is more than fits on one page, so the conclusion must continue onto a second.
        QStringList words;
        for (int i = 1; i <= 420; ++i)
            words << QStringLiteral("слово%1").arg(i);
        QTest::newRow("conclusion") << "conclusion" << words.join(QLatin1Char(' ')) << 2;
    }
    void longTexts() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, pages);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReportInput in = Input(dir.path());
        QVERIFY(WritePictures(in));
        // Any field name not matched here falls through to the comment, which is what the
        // conclusion row relies on.
        if (field == QLatin1String("address"))
            in.workshop.Address = text;
        else if (field == QLatin1String("company"))
            in.workshop.Name = text;
        else if (field == QLatin1String("car"))
            in.autoName = text;
        else if (field == QLatin1String("phone"))
            in.workshop.Phone = text;
        else if (field == QLatin1String("mail"))
            in.workshop.Email = text;
        else if (field == QLatin1String("executor"))
            in.executor.Name = text;
        else
            in.comment = text;
        CompressionReport report;
        report.Source = [&] { return in; };
        QVERIFY(report.Prepare());
        const QString out = dir.filePath(QStringLiteral("report.pdf"));
        QVERIFY(report.ExportPdf(out));
        // None of these texts may be reported as overflowing; the message lists whatever is.
        QVERIFY2(report.Overflowing().isEmpty(), qPrintable(report.Overflowing().join(QLatin1Char('|'))));

        QString failure;
        QCOMPARE(pdf::InfoField(pdf::Info(out, &failure), QStringLiteral("Pages")), QString::number(pages));
        // Spaces around the whole text and around each word make the test match whole words only.
        // "слово1" then cannot be satisfied by "слово10" or "слово100".
        const QString all =
            QLatin1Char(' ') + pdf::Pages(out, &failure).join(QLatin1Char(' ')) + QLatin1Char(' ');
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            QVERIFY2(all.contains(QLatin1Char(' ') + word + QLatin1Char(' ')),
                     qPrintable(word + QStringLiteral(" missing from: ") + all));

        // Each word on the pages lies inside the box of the text it belongs to, type no smaller than the
        // smallest readable size.
        const QList<pdf::Word> placedWords = pdf::Words(out, &failure);
        QVERIFY2(failure.isEmpty() && !placedWords.isEmpty(), qPrintable(failure));
        const QList<ReportPage::PlacedText> boxes = report.Placed();
        for (const pdf::Word& word : placedWords) {
            bool inside = false;
            // A word passes if any box on the same page contains its text and, with a tolerance of
            // 0.3 mm left and right and 0.8 mm above and below, its extracted rectangle.
            for (const ReportPage::PlacedText& box : boxes)
                inside = inside || (box.page == word.page && box.text.contains(word.text) &&
                                    box.box.adjusted(-0.3, -0.8, 0.3, 0.8).contains(word.box));
            QVERIFY2(inside, qPrintable(QStringLiteral("%1 on page %2 at %3,%4 %5x%6 mm is outside its box")
                                            .arg(word.text)
                                            .arg(word.page)
                                            .arg(word.box.x())
                                            .arg(word.box.y())
                                            .arg(word.box.width())
                                            .arg(word.box.height())));
            // Type of 7 points is about 2.5 mm from the top of its tallest letter to the bottom of its
            // lowest.
            QVERIFY2(word.box.height() > 2.2, qPrintable(word.text));
        }
    }

    // A text that cannot fit even at the smallest readable size is listed, for the preview to say so.
    void tooLongIsListed() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        CompressionReportInput in = Input(dir.path());
        // The phone number is repeated 20 times, more than the phone's box can take even at the
        // smallest size. The pictures are never written here, and the export must still succeed.
        in.workshop.Phone = QStringLiteral("+7 900 123 45 67 ").repeated(20);
        CompressionReport report;
        report.Source = [&] { return in; };
        QVERIFY(report.Prepare());
        QVERIFY(report.ExportPdf(dir.filePath(QStringLiteral("report.pdf"))));
        // Exactly one text overflows, listed by its content, so the other fields still fit.
        QCOMPARE(report.Overflowing().size(), 1);
        QVERIFY(report.Overflowing().constFirst().startsWith(QStringLiteral("+7 900 123 45 67")));
    }

    // An existing PDF is replaced by a whole new one.
    void replacesWhole() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("05-11-2016_14-07-09.pdf"));
        QFile old(out);
        // Fills the target with 200000 bytes of 'x' to see whether any of it survives the export.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(200000, 'x')) == 200000);
        old.close();
        CompressionReport report;
        report.Source = [&] { return Input(dir.path()); };
        QVERIFY(report.Prepare());
        QVERIFY(report.ExportPdf(out));
        QString failure;
        QCOMPARE(pdf::InfoField(pdf::Info(out, &failure), QStringLiteral("Pages")), QStringLiteral("1"));
        QFile written(out);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.startsWith("%PDF-") && bytes.trimmed().endsWith("%%EOF"));
        // No run of 16 'x' bytes remains, so none of the old file survives inside the new one. The
        // directory listing also shows that no other file is left beside the PDF.
        QVERIFY(!bytes.contains(QByteArray(16, 'x')));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(out).fileName()});
    }

    // An export that cannot be written fails with a reason and leaves the file that was there.
    void failedExport_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("prepared");
        // The limit applies only while ExportPdf runs and is restored right after, before any
        // check.
        QTest::addColumn<qint64>("sizeLimit"); // bytes a file of this process may grow to; 0 for no limit
        QTest::newRow("folder missing") << "missing/report.pdf" << true << qint64(0);
        // 8192 bytes is too small for the report, so writing the PDF fails partway through.
        QTest::newRow("disk refuses") << "report.pdf" << true << qint64(8192);
        // ExportPdf without Prepare must fail as well, with a reason, and must not touch the
        // existing file.
        QTest::newRow("not prepared") << "report.pdf" << false << qint64(0);
    }
    void failedExport() {
        QFETCH(QString, target);
        QFETCH(bool, prepared);
        QFETCH(qint64, sizeLimit);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The file that was there before. Every row must find it unchanged afterwards, and no
        // other file may be left beside it.
        const QByteArray before = "%PDF-1.4 the report exported before\n";
        QFile old(dir.filePath(QStringLiteral("report.pdf")));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(before) == before.size());
        old.close();
        CompressionReport report;
        report.Source = [&] { return Input(dir.path()); };
        if (prepared)
            QVERIFY(report.Prepare());

        QString error;
        bool written = true;
        if (sizeLimit > 0) {
            // Writes past the limit fail as on a full disk (the signal the kernel sends for it is ignored).
            const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit previous{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
            rlimit limited = previous;
            // Only the soft limit is lowered; the hard limit stays as it was, so the old limit can
            // be restored.
            limited.rlim_cur = rlim_t(sizeLimit);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
            written = report.ExportPdf(dir.filePath(target), &error);
            setrlimit(RLIMIT_FSIZE, &previous);
            std::signal(SIGXFSZ, previousHandler);
        } else {
            written = report.ExportPdf(dir.filePath(target), &error);
        }
        // Each row must fail with a non-empty reason.
        QVERIFY(!written);
        QVERIFY(!error.isEmpty());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.pdf")});
    }
};

// Creates the application object that installTranslator and QCoreApplication::translate act on,
// then runs every private slot as a test.
QTEST_MAIN(TestCompressionReport)
#include "tst_compressionreport.moc"

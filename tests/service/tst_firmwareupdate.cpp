// SPDX-License-Identifier: GPL-3.0-or-later
// The firmware update window against the simulated instrument: a whole update from the main firmware
// and from the boot loader with the exact reports on the wire, the boot loader lost at a chosen block,
// a boot loader or a returning instrument that never comes, cancelling a wait, the forced update, no
// second update while one runs, and a program without its image.
#include "device/DeviceLink.h"
#include "service/FirmwareImage.h"
#include "service/Unit5.h"
#include "simulator/SimulatedBus.h"
#include "tests/common/SentCommands.h"
#include "widgets/TaskBarProgress.h"

#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWindow>
#include <QtEndian>
#include <QtTest>

namespace {

constexpr uint32_t NewVersion = 0x01040207;
constexpr uint32_t OldVersion = 0x01030004;

// An image of length bytes (no byte 0x55, so that no data report looks like a command), then the version.
// The firmware knows its own version: it is also the image's last 4 bytes, which is what the simulated
// boot loader falls back on when the version bytes do not fit into the last block.
QByteArray Image(int length, uint32_t version = NewVersion) {
    QByteArray data(length + 4, '\0');
    for (int i = 0; i < length; ++i)
        data[i] = char((i * 7 + 3) % 251 == 0x55 ? 0x56 : (i * 7 + 3) % 251);
    if (length >= 4)
        qToLittleEndian(version, data.data() + length - 4);
    qToLittleEndian(version, data.data() + length);
    return data;
}

struct Wire {
    QStringList before;      // commands before the length went out
    QByteArray startReport;  // the StartFirmwareLoad report
    QList<QByteArray> data;  // the data reports that followed it, as sent
    QStringList after;       // commands after the data
};

// The traffic since it was cleared, split around the upload; the data are the reports that follow the
// length until the next command.
Wire Split(SimulatedBus& bus, int dataReports) {
    Wire wire;
    int stage = 0;
    for (const SimulatedBus::TrafficEntry& t : bus.Traffic()) {
        if (t.direction != SimulatedBus::TrafficEntry::Out)
            continue;
        const bool command = t.report.size() > 3 && uchar(t.report[1]) == 0x55;
        const QString name = command ? QStringLiteral("%1/%2").arg(uchar(t.report[2])).arg(uchar(t.report[3])) : QString();
        if (stage == 0 && command && uchar(t.report[2]) == 5) {
            wire.startReport = t.report;
            stage = 1;
        } else if (stage == 1 && wire.data.size() < dataReports) {
            wire.data << t.report;
        } else if (stage == 0) {
            wire.before << name;
        } else {
            wire.after << (command ? name : QStringLiteral("data"));
        }
    }
    return wire;
}

} // namespace

class TestFirmwareUpdate : public QObject {
    Q_OBJECT
private slots:
    void init() {
        FBus = std::make_unique<SimulatedBus>(&FClock);
        FLink = std::make_unique<DeviceLink>(*FBus);
        FBus->WithInstrument([](SimInstrument& sim) { sim.SetFirmwareVersion(OldVersion); });
        FWindow = std::make_unique<TForm5>(*FLink);
        FWindow->Upload().LoaderWaitMs = 3000;
        FWindow->Upload().ReturnWaitMs = 3000;
        FImage = Image(1300);
        FWindow->ReadImage = [this]() -> std::optional<QByteArray> {
            if (FImage.isNull())
                return std::nullopt;
            return FImage;
        };
        FErrors.clear();
        FWindow->ShowError = [this](const QString& caption, const QString& text) { FErrors << caption + '|' + text; };
        // What the main window does on the connection events.
        connect(FLink.get(), &DeviceLink::MainConnected, FWindow.get(), [this](const InstrumentSnapshot&) {
            FWindow->AddLine(QStringLiteral("connected"));
            FWindow->SetUpdateEnabled(true);
        });
        connect(FLink.get(), &DeviceLink::MainDisconnected, FWindow.get(), [this] {
            FWindow->ClearLines();
            FWindow->SetUpdateEnabled(false);
        });
        connect(FLink.get(), &DeviceLink::LoaderArrived, FWindow.get(), [this] { FWindow->SetUpdateEnabled(true); });
    }
    void cleanup() {
        FWindow.reset();
        FLink.reset();
        FBus.reset();
    }

    // From the main firmware or straight from the boot loader: the requests in their order, the length,
    // the blocks with the version and zeros past the image's end, nothing else in between, the gauge and
    // the launcher progress rising to 100 and back to 0, the new version read and listed.
    void wholeUpdate_data() {
        QTest::addColumn<bool>("fromLoader");
        QTest::addColumn<int>("length");
        QTest::newRow("from the main firmware") << false << 1300;
        QTest::newRow("from the boot loader") << true << 1300;
        QTest::newRow("whole blocks: no room for the version") << false << 1024;
        QTest::newRow("two version bytes fit, the rest is lost") << true << 1022;
    }
    void wholeUpdate() {
        QFETCH(bool, fromLoader);
        QFETCH(int, length);
        FImage = Image(length);
        const FirmwareImage image = *FirmwareImage::FromResource(FImage);
        Plug(fromLoader);
        QSignalSpy progress(&FWindow->Upload(), &FirmwareUpload::Progress);
        QSignalSpy versions(FWindow.get(), &TForm5::DeviceVersionRead);
        QSignalSpy updated(FWindow.get(), &TForm5::Updated);
        QList<int> gauge;
        connect(&FWindow->Upload(), &FirmwareUpload::Progress, this, [&] {
            gauge << Gauge()->value();
            QCOMPARE(FWindow->TaskBar().CurrentState(), TaskBarProgress::Normal);
            QCOMPARE(FWindow->TaskBar().Value(), Gauge()->value());
            QCOMPARE(Lines(), QStringList({QStringLiteral("Не отключайте устройство от USB!"), QString(32, '-')}));
            QCOMPARE(FWindow->Headline(), QStringLiteral("Не отключайте устройство от USB!"));
            QVERIFY(!Closable());
        });
        FBus->ClearTraffic();

        Button()->click();
        QVERIFY(FWindow->Upload().Busy());
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);

        QCOMPARE(FErrors, QStringList());
        const int blocks = image.BlockCount();
        QCOMPARE(FWindow->Upload().BlocksSent(), blocks);
        const Wire wire = Split(*FBus, blocks * 8);
        // Before: the restart request alone on the main firmware; then only the transports' searches.
        QCOMPARE(wire.before.value(0), fromLoader ? QString() : QStringLiteral("4/0"));
        QCOMPARE(wire.before.mid(fromLoader ? 0 : 1).filter(QRegularExpression("^(?!1/0$)")), QStringList());
        QCOMPARE(wire.startReport.size(), 65);
        QCOMPARE(qFromLittleEndian<uint32_t>(wire.startReport.constData() + 3), uint32_t(length));
        QCOMPARE(wire.data.size(), blocks * 8);
        QByteArray sent;
        for (const QByteArray& report : wire.data) {
            QCOMPARE(report.size(), 65);
            QCOMPARE(report[0], '\0');
            sent += report.mid(1);
        }
        QByteArray expected;
        for (int n = 0; n < blocks; ++n)
            expected += image.Block(n);
        QCOMPARE(sent, expected);
        QCOMPARE(sent.mid(length, 4), FImage.right(4).left(qMin(4, blocks * 512 - length)));
        QVERIFY(sent.mid(length + 4).count('\0') == sent.size() - length - 4 || length + 4 >= sent.size());
        // After: the main firmware found again, and its version asked last.
        QVERIFY(!wire.after.contains("data"));
        QCOMPARE(wire.after.first(), QStringLiteral("1/0"));
        QCOMPARE(wire.after.last(), QStringLiteral("6/0"));

        const uint32_t reported = FBus->WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); });
        // The boot loader takes the version from the 4 bytes after the image, or the image's own last 4.
        QCOMPARE(reported, blocks * 512 - length >= 4 ? NewVersion
                                                      : qFromLittleEndian<uint32_t>(FImage.constData() + length - 4));
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions.first().first().toUInt(), reported);
        QCOMPARE(updated.size(), 1);

        QCOMPARE(progress.size(), blocks + 1); // 0, then one a block
        QCOMPARE(gauge.last(), 100);
        QVERIFY(std::is_sorted(gauge.begin(), gauge.end()));
        QCOMPARE(Gauge()->value(), 0);
        QCOMPARE(FWindow->TaskBar().CurrentState(), TaskBarProgress::None);
        QVERIFY(Closable());
        QCOMPARE(FWindow->Headline(), QStringLiteral("Обновление ПО Устройства"));
        QCOMPARE(Lines(), QStringList({QStringLiteral("connected"),
                                      QStringLiteral("Текущая версия ПО устройства: ") + VersionText(reported),
                                      QStringLiteral("Обновление ПО успешно выполнено")}));
        QVERIFY(Button()->isEnabled());
        QCOMPARE(Button()->text(), QStringLiteral("Обновить"));
    }

    // The instrument comes back but says another version than the image's: the image did not take. That
    // is a failed update, said in words, without the success line.
    void instrumentBackWithAnotherVersion_data() {
        QTest::addColumn<uint32_t>("back");
        QTest::newRow("its old firmware") << OldVersion;
        QTest::newRow("a newer one") << 0x01050000u;
    }
    void instrumentBackWithAnotherVersion() {
        QFETCH(uint32_t, back);
        Plug(false);
        FBus->WithInstrument([&](SimInstrument& sim) { sim.SetVersionAfterUpload(back); });
        QSignalSpy versions(FWindow.get(), &TForm5::DeviceVersionRead);
        QSignalSpy updated(FWindow.get(), &TForm5::Updated);
        Button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);
        QCOMPARE(FWindow->Upload().BlocksSent(), FWindow->Upload().BlockCount());

        const QString failed =
            QStringLiteral("Обновление ПО не удалось: после обновления устройство сообщает версию "
                           "ПО %1 вместо 1.4.2.7. Повторите обновление.")
                .arg(VersionText(back));
        QCOMPARE(FErrors, QStringList({QStringLiteral("Ошибка|") + failed}));
        QCOMPARE(Lines(),
                 QStringList({QStringLiteral("connected"),
                              QStringLiteral("Текущая версия ПО устройства: ") + VersionText(back), failed}));
        // The main window learns the version the instrument says, but not that an update took.
        QCOMPARE(versions.size(), 1);
        QCOMPARE(versions.first().first().toUInt(), back);
        QCOMPARE(updated.size(), 0);
        QVERIFY(Closable());
        QVERIFY(Button()->isEnabled());
    }

    // The boot loader vanishes before the block of the given index: the error box, the window idle
    // again, the version not asked. Back as boot loader, a new attempt sends the whole image.
    void loaderLost_data() {
        QTest::addColumn<int>("block");
        QTest::newRow("first block") << 0;
        QTest::newRow("second block") << 1;
    }
    void loaderLost() {
        QFETCH(int, block);
        Plug(true);
        FBus->ClearTraffic();
        // Transfers from the click: the length, then eight a block.
        FBus->UnplugAtTransfer(1 + block * 8 + 1);
        Button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);
        QCOMPARE(FErrors, QStringList({QStringLiteral(
                              "Ошибка|Ошибка обновления!\n- Проверьте, подключен ли кабель USB, если нет, то "
                              "подключите его  и повторите операцию заново.\n- Проверьте, включено ли устройство, "
                              "если нет, то включите его и повторите операцию заново.")}));
        QCOMPARE(FWindow->Upload().BlocksSent(), block);
        QVERIFY(!Sent(*FBus).contains("6/0"));
        QCOMPARE(Lines(), QStringList());
        QCOMPARE(Gauge()->value(), 0);
        QCOMPARE(FWindow->TaskBar().CurrentState(), TaskBarProgress::None);
        QVERIFY(Closable());
        QCOMPARE(FWindow->Headline(), QStringLiteral("Обновление ПО Устройства"));
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); }), OldVersion);

        // Out long enough for the program to see it gone: a boot loader left with part of an image
        // takes no new one until it restarts.
        QVERIFY(!Button()->isEnabled() || !FLink->LoaderConnected());
        QTRY_VERIFY_WITH_TIMEOUT(!FLink->LoaderConnected(), 5000);
        FErrors.clear();
        FBus->PlugInstrument(true);
        QTRY_VERIFY_WITH_TIMEOUT(FLink->LoaderConnected(), 5000);
        QVERIFY(Button()->isEnabled());
        FBus->ClearTraffic();
        Button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);
        QCOMPARE(FErrors.join(';'), QString());
        QCOMPARE(Split(*FBus, 24).data.size(), 24);
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); }), NewVersion);
    }

    // The main firmware does not restart (its request fails), or the instrument does not come back
    // after the last block: each wait ends at its limit with a message, the window idle again.
    void waitsEnd() {
        Plug(false);
        FWindow->Upload().LoaderWaitMs = 300;
        FBus->FailNextTransfers(1);
        FBus->ClearTraffic();
        Button()->click();
        QCOMPARE(FWindow->Headline(), QStringLiteral("Ожидание загрузчика устройства..."));
        QCOMPARE(Button()->text(), QStringLiteral("Отмена"));
        QVERIFY(Closable());
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 5000);
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().startsWith(QStringLiteral("Ошибка|Устройство не перешло в режим загрузчика.\n")));
        QCOMPARE(Sent(*FBus), QStringList({"4/0"}));
        QCOMPARE(FWindow->Headline(), QStringLiteral("Обновление ПО Устройства"));
        QCOMPARE(Button()->text(), QStringLiteral("Обновить"));

        // The instrument vanishes just before the last block goes out: the upload is complete as far
        // as the program can tell, but nothing comes back.
        FErrors.clear();
        FWindow->Upload().ReturnWaitMs = 300;
        FBus->UnplugInstrument();
        FBus->PlugInstrument(true);
        QTRY_VERIFY_WITH_TIMEOUT(FLink->LoaderConnected(), 5000);
        FBus->ClearTraffic();
        FBus->UnplugAtTransfer(1 + 3 * 8);
        Button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(FWindow->Upload().CurrentStage(), FirmwareUpload::Stage::WaitingForInstrument, 5000);
        QCOMPARE(FWindow->Headline(), QStringLiteral("Ожидание перезапуска устройства..."));
        QVERIFY(Closable());
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 5000);
        QCOMPARE(FErrors.size(), 1);
        QVERIFY(FErrors.first().startsWith(QStringLiteral("Ошибка|Устройство не подключилось после обновления ПО.\n")));
        QVERIFY(!Sent(*FBus).contains("6/0"));
    }

    // A wait given up by the button or by closing the window; the upload itself keeps the window open
    // and the button off, whatever the connection handlers say, and a second start is refused.
    void cancelAndNoSecondUpdate() {
        Plug(false);
        FBus->FailNextTransfers(1); // the boot loader will not come
        Button()->click();
        QCOMPARE(FWindow->Upload().CurrentStage(), FirmwareUpload::Stage::WaitingForLoader);
        Button()->click();
        QVERIFY(!FWindow->Upload().Busy());
        QCOMPARE(FErrors, QStringList());

        FBus->FailNextTransfers(1);
        Button()->click();
        QVERIFY(FWindow->Upload().Busy());
        QVERIFY(FWindow->close());
        QVERIFY(!FWindow->Upload().Busy());
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));

        FBus->SetTransferDelayMs(2);
        FBus->UnplugInstrument();
        FBus->PlugInstrument(true);
        QTRY_VERIFY_WITH_TIMEOUT(FLink->LoaderConnected(), 5000);
        Button()->click();
        QCOMPARE(FWindow->Upload().CurrentStage(), FirmwareUpload::Stage::Uploading);
        FWindow->SetUpdateEnabled(true); // what the boot loader's connect handler does
        QVERIFY(!Button()->isEnabled());
        QVERIFY(!FWindow->Upload().Start(*FirmwareImage::FromResource(FImage)));
        QVERIFY(!FWindow->close());
        QVERIFY(FWindow->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);
        QCOMPARE(FBus->WithInstrument([](SimInstrument& sim) { return sim.FirmwareVersion(); }), NewVersion);
    }

    // Forced: the request's headline and stars; closing before the upload ends the program; once an
    // update reached the upload the flag is clear and the request's headline stays.
    void forced() {
        Plug(false);
        QSignalSpy closing(FWindow.get(), &TForm5::ProgramCloseRequested);
        FWindow->PrepareForced(QStringLiteral("Устарела\nпрошивка"));
        QCOMPARE(Lines().last(), QString(71, '*'));
        QCOMPARE(FWindow->Headline(), QStringLiteral("Устарела\nпрошивка"));
        QVERIFY(FWindow->close());
        QCOMPARE(closing.size(), 1);

        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        Button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!FWindow->Upload().Busy(), 10000);
        QCOMPARE(FErrors, QStringList());
        QVERIFY(!FWindow->DeviceUpdateForced);
        QCOMPARE(FWindow->Headline(), QStringLiteral("Устарела\nпрошивка"));
        QVERIFY(FWindow->close());
        QCOMPARE(closing.size(), 1);
    }

    // Nothing to send to, or nothing to send: nothing goes out.
    void nothingSent() {
        FWindow->show();
        FWindow->AddLine(QStringLiteral("old"));
        FWindow->SetUpdateEnabled(true);
        FBus->ClearTraffic();
        Button()->click();
        QCOMPARE(Lines(), QStringList());
        QVERIFY(!FWindow->Upload().Busy());

        Plug(false);
        FImage = QByteArray("\x01\x02\x03", 3);
        FBus->ClearTraffic();
        Button()->click();
        QCOMPARE(FErrors, QStringList({QStringLiteral("Ошибка|В программе нет образа прошивки устройства, или он повреждён.")}));
        FImage = QByteArray();
        Button()->click();
        QCOMPARE(FErrors.size(), 2);
        QVERIFY(!FWindow->Upload().Busy());
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(Sent(*FBus), QStringList());
    }

private:
    void Plug(bool asLoader) {
        FBus->PlugInstrument(asLoader);
        FLink->Start();
        QVERIFY(FLink->WaitIdle(5000));
        QCOMPARE(asLoader ? FLink->LoaderConnected() : FLink->Connected(), true);
        FWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(FWindow.get()));
        QVERIFY(Button()->isEnabled());
    }
    QPushButton* Button() { return FWindow->findChild<QPushButton*>("Button1"); }
    QProgressBar* Gauge() { return FWindow->findChild<QProgressBar*>("ProgressBar1"); }
    QStringList Lines() { return FWindow->Lines(); }
    bool Closable() { return FWindow->windowHandle()->flags().testFlag(Qt::WindowCloseButtonHint); }
    static QString VersionText(uint32_t v) {
        return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
    }

    ManualClock FClock;
    std::unique_ptr<SimulatedBus> FBus;
    std::unique_ptr<DeviceLink> FLink;
    std::unique_ptr<TForm5> FWindow;
    QByteArray FImage;
    QStringList FErrors;
};

QTEST_MAIN(TestFirmwareUpdate)
#include "tst_firmwareupdate.moc"

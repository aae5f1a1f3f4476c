// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "device/DeviceLink.h"
#include "device/FitureFun.h"
#include "device/USBFiture.h"
#include "device/define.h"
#include "live/LiveView.h"
#include "live/SenseComboBox.h"
#include "tests/common/MemorySettings.h"
#include "widgets/SegmentDisplay.h"
#include "widgets/ZoomScrollBar.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <qcustomplot.h>

// The controls the live view takes from the main window, by the same names, in a plain window of
// their own; the device thread, the settings in memory, and the live view's own steps of the connect
// and disconnect handlers. The polls are driven by hand; Settle waits until the device thread's work
// has come back, and fails the test when that takes more than a few seconds.
class LiveWindow {
public:
    static constexpr uint32_t ImageVersion = 0x01040000;

    explicit LiveWindow(HidAccess& hid) : link(hid) {
        auto* layout = new QHBoxLayout(&window);
        auto* side = new QVBoxLayout;
        auto* chartSide = new QVBoxLayout;
        layout->addLayout(side);
        layout->addLayout(chartSide, 1);
        for (const char* name : {"sbPres", "sbRazr", "sbCompres"}) {
            auto* mode = Add<QToolButton>(side, name);
            mode->setCheckable(true);
            mode->setAutoExclusive(true);
        }
        Find<QToolButton>("sbCompres")->setChecked(true);
        for (const char* name : {"sb_write_pressure", "sbPusk"}) {
            auto* button = Add<QToolButton>(side, name);
            button->setCheckable(true);
            button->setEnabled(false);
        }
        Add<QToolButton>(side, "sb_save_sense");
        Add<SenseComboBox>(side, "SenseList");
        Add<QGroupBox>(side, "panelCompres");
        Add<QToolButton>(side, "sbCilOk");
        Add<QToolButton>(side, "sbCilShit");
        Add<QSpinBox>(side, "SE_Range")->setMaximum(5000);
        Add<QFrame>(side, "pIspList");
        Add<QToolButton>(side, "sb_new_compress");
        auto* tiles = Add<QScrollArea>(side, "sScrollBox1");
        tiles->setWidgetResizable(true);
        auto* contents = new QWidget;
        new QVBoxLayout(contents);
        tiles->setWidget(contents);
        tiles->setMinimumHeight(6 * 54);
        Add<QToolButton>(side, "sbCompareCil");
        Add<QLabel>(side, "Batture");
        Add<QToolButton>(side, "SpeedButton6");
        Add<SegmentDisplay>(chartSide, "CurentPres");
        Add<SegmentDisplay>(chartSide, "MaxPres");
        Add<QStackedWidget>(chartSide, "page_control");
        auto* plot = Add<QCustomPlot>(chartSide, "CH");
        plot->setMinimumSize(400, 250);
        chartSide->setStretchFactor(plot, 1);
        auto* vert = new ZoomScrollBar(Qt::Vertical, &window);
        vert->setObjectName("sb_vert");
        side->addWidget(vert);
        auto* horiz = new ZoomScrollBar(Qt::Horizontal, &window);
        horiz->setObjectName("sb_horiz");
        chartSide->addWidget(horiz);
        auto* paging = Add<QFrame>(chartSide, "p_graf_pressure_scroll");
        auto* pagingRow = new QHBoxLayout(paging);
        for (const char* name : {"sSpeedButton9", "sSpeedButton6", "sSpeedButton7", "sSpeedButton8"}) {
            auto* button = new QToolButton(paging);
            button->setObjectName(QLatin1String(name));
            pagingRow->addWidget(button);
        }
        for (const auto& [name, interval] : {std::pair{"Timer2", 300}, std::pair{"tim_g", 200},
                                            std::pair{"t_page_next", 100}, std::pair{"t_page_prev", 100}}) {
            auto* timer = new QTimer(&window);
            timer->setObjectName(name);
            timer->setInterval(interval);
        }
        window.resize(1024, 602);
    }

    // Builds the live view and shows the window, then looks for the instrument as the main window's
    // first showing does.
    LiveView& Start() {
        live = std::make_unique<LiveView>(window, link, settings);
        QObject::connect(&link, &DeviceLink::MainConnected, live.get(),
                         [this](const InstrumentSnapshot& snapshot) { live->DeviceConnected(snapshot, ImageVersion); });
        QObject::connect(&link, &DeviceLink::MainDisconnected, live.get(), [this] { live->DeviceDisconnected(); });
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("live window not exposed");
        live->FormShow();
        link.Start();
        if (!Settle())
            qWarning("the device thread did not settle");
        return *live;
    }

    // True when the device thread's work came back in time.
    bool Settle() { return link.WaitIdle(5000); }
    // One command through the device thread, as the program sends it.
    void Send(std::function<void(TUSBFiture&)> command) {
        link.Post(std::move(command));
        Settle();
    }

    template <typename T>
    T* Find(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }

    QWidget window;
    DeviceLink link;
    MemorySettings settings;
    std::unique_ptr<LiveView> live;

private:
    template <typename T>
    T* Add(QBoxLayout* layout, const char* name) {
        auto* control = new T(&window);
        control->setObjectName(QLatin1String(name));
        layout->addWidget(control);
        return control;
    }
};

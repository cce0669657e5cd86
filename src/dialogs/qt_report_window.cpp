#include "dialogs/qt_report_window.hpp"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>

#include "dialogs/report_window_size.hpp"

namespace toolbridge {

namespace {

QScreen* screen_of(QWidget* owner) {
    QScreen* const screen = owner != nullptr ? owner->screen() : nullptr;
    return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void show_report_window(QWidget* owner, const QString& report) {
    QDialog window(owner);
    window.setWindowTitle(report_window_title);
    window.setSizeGripEnabled(true);

    auto* const text = new QPlainTextEdit(&window);
    text->setReadOnly(true);
    // Selectable with the keyboard too, so Ctrl+A and Ctrl+C work without a mouse.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(report);

    auto* const buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
    QPushButton* const copy = buttons->addButton("Copy all", QDialogButtonBox::ActionRole);
    QObject::connect(copy, &QPushButton::clicked,
                     [&report] { QGuiApplication::clipboard()->setText(report); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);

    auto* const layout = new QVBoxLayout(&window);
    layout->addWidget(text);
    layout->addWidget(buttons);

    // Room for every column of the report where the screen has it, so it reads
    // without scrolling sideways.
    // A character's advance is fractional, and a column of them adds up: rounded up,
    // the widest line surely fits.
    const QFontMetricsF metrics(text->font());
    const QMargins margins = layout->contentsMargins();
    const int text_frame =
        2 * text->frameWidth() + 2 * static_cast<int>(text->document()->documentMargin());
    const pixel_size chrome{text_frame + text->verticalScrollBar()->sizeHint().width() +
                                margins.left() + margins.right(),
                            text_frame + text->horizontalScrollBar()->sizeHint().height() +
                                layout->spacing() + buttons->sizeHint().height() + margins.top() +
                                margins.bottom()};
    const QSize screen = screen_of(owner)->availableGeometry().size();
    text_extent extent = measure_text(report.toStdString());
    if (report.endsWith(QLatin1Char('\n'))) {
        ++extent.lines;  // the editor shows the empty line after the last line end
    }
    const pixel_size size = report_window_size(
        extent,
        {static_cast<int>(std::ceil(metrics.horizontalAdvance(QLatin1Char('M')))),
         static_cast<int>(std::ceil(metrics.lineSpacing()))},
        chrome, {screen.width(), screen.height()});
    window.resize(size.width, size.height);
    buttons->button(QDialogButtonBox::Close)->setFocus();
    window.exec();
}

}  // namespace toolbridge

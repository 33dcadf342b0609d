/*
 * Builds the about box in code: an icon spanning three rows beside the version line, the notice
 * and a clickable address, with an OK button that accepts the dialog.
 */
#include "app/CAboutDlg.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

#include "app/UrlOpener.h"
#include "framework/WindowId.h"
#include "res/ResourceIds.h"

CAboutDlg::CAboutDlg(QWidget* parent) : CDialogEx(parent)
{
    // The window ids let code that finds widgets by resource id reach the dialog, its link label
    // and its OK button.
    SetWindowId(this, IDD_ABOUTBOX);
    setWindowTitle(QStringLiteral("About DRAVIK Photo"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QFont dialogFont(QStringLiteral("MS Shell Dlg"));
    dialogFont.setPointSizeF(8.0);
    setFont(dialogFont);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/res/icon128.svg")).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* version = new QLabel(QStringLiteral("DRAVIK Photo, Version 3.0"), this);
    auto* notice = new QLabel(QStringLiteral("Copyright (C) 2026 The DRAVIK Photo developers"), this);

    const QString address = QString::fromLatin1(WebAddress());
    // Both %1 markers take the same address, so the shown text and the link target are identical.
    m_link = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address), this);
    SetWindowId(m_link, IDC_MFCLINK_ABOUT);
    m_link->setTextFormat(Qt::RichText);
    m_link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // With external opening off, every activation goes through OpenUrl in the lambda below rather
    // than through the label's own handling.
    m_link->setOpenExternalLinks(false);
    connect(m_link, &QLabel::linkActivated, this, [](const QString& link) { OpenUrl(QUrl(link)); });

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetWindowId(ok, 1);
    ok->setDefault(true);
    ok->setMinimumWidth(75);
    connect(ok, &QPushButton::clicked, this, &CAboutDlg::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(14, 14, 14, 12);
    grid->setHorizontalSpacing(14);
    grid->setVerticalSpacing(6);
    // The icon spans rows 0 to 2 of column 0. The OK button sits right-aligned in row 3 under the
    // text, and column 1 takes all extra width.
    grid->addWidget(icon, 0, 0, 3, 1);
    grid->addWidget(version, 0, 1);
    grid->addWidget(notice, 1, 1);
    grid->addWidget(m_link, 2, 1);
    grid->addWidget(ok, 3, 1, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(320);
    setSizeGripEnabled(false);
}

CAboutDlg::~CAboutDlg() = default;

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed.
const char* CAboutDlg::WebAddress()
{
    return "https://dravik-photo.example.org/";
}

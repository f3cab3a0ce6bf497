/*
 * Shows each request as a modal QMessageBox with one push button per button in the set, captioned
 * by ButtonCaption, and maps the clicked button back to a modal result; the input query is
 * QInputDialog's one-line text prompt.
 */
#include "vcl/forms/QtDialogService.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

TModalResult QtDialogService::MessageDlg(const TMessageRequest& prmRequest)
{
    QMessageBox box;
    box.setWindowTitle(QString::fromStdWString(prmRequest.Caption));
    box.setText(QString::fromStdWString(prmRequest.Text));
    box.setIcon(prmRequest.Type == mtError          ? QMessageBox::Critical
                : prmRequest.Type == mtWarning      ? QMessageBox::Warning
                : prmRequest.Type == mtInformation  ? QMessageBox::Information
                : prmRequest.Type == mtConfirmation ? QMessageBox::Question
                                                    : QMessageBox::NoIcon);
    // Zero-filled so that buttons outside the set stay null and can never match clickedButton,
    // which is itself null when the box closes without a click.
    QPushButton* buttons[MsgDlgBtnCount] = {};
    for (int b = 0; b < MsgDlgBtnCount; ++b)
    {
        const auto button = static_cast<TMsgDlgBtn>(b);
        if (prmRequest.Buttons.Contains(button))
        {
            // Only Cancel takes the reject role; every other button, Help included, accepts and
            // closes the box.
            buttons[b] =
                box.addButton(QString::fromStdWString(ButtonCaption(button)),
                              button == mbCancel ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
            if (button == prmRequest.DefaultButton)
            {
                box.setDefaultButton(buttons[b]);
            }
        }
    }
    box.exec();
    for (int b = 0; b < MsgDlgBtnCount; ++b)
    {
        if (buttons[b] != nullptr && box.clickedButton() == buttons[b])
        {
            return ModalResultOf(static_cast<TMsgDlgBtn>(b));
        }
    }
    return ClosedAnswer(prmRequest);
}

bool QtDialogService::InputQuery(const String& prmCaption, const String& prmPrompt, String& prmValue)
{
    bool ok = false;
    const QString text = QInputDialog::getText(nullptr, QString::fromStdWString(prmCaption),
                                               QString::fromStdWString(prmPrompt), QLineEdit::Normal,
                                               QString::fromStdWString(prmValue), &ok);
    // On cancel prmValue keeps what the caller passed in, which was also the text shown at the
    // start.
    if (ok)
    {
        prmValue = text.toStdWString();
    }
    return ok;
}

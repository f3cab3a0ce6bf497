#pragma once
// The logon window. The main window shows it without modality as the "Loading..." splash while it
// connects, and frees it afterwards; its entry fields lie outside the visible area.
#include "framework/KVModal_FRM.h"

#include "vcl/controls/TComboBox.h"
#include "vcl/controls/TEdit.h"
#include "vcl/controls/TImage.h"
#include "vcl/controls/TLabel.h"

class TKVLogonForm : public TKVModalForm
{
    VCL_CLASS(TKVLogonForm, TKVModalForm)

    explicit TKVLogonForm(TComponent* AOwner);

    int GetDefaultHeight() override { return 400; }
    int GetDefaultWidth() override { return 565; }
    void LoadClassContext() override;
    void SaveClassContext() override;

    TPanel* PicturePanel;
    TImage* SplashImage;
    TEdit* HostNameEdit;
    TEdit* ServerNameEdit;
    TEdit* UserNameEdit;
    TEdit* PasswordEdit;
    TEdit* DatabaseEdit;
    TComboBox* DatabaseComboBox;
    TLabel* HostNameLabel;
    TLabel* ServerNameLabel;
    TLabel* UserNameLabel;
    TLabel* PasswordLabel;
    TLabel* DatabaseLabel;
    TLabel* DatabaseComboLabel;
    TButton* LogonBtn;
    TButton* ClearBtn;
    TButton* ConnectionStringBtn;
    String ConnectionString;

    void LogonBtnClick(TObject* Sender);
    void ClearBtnClick(TObject* Sender);
    void ConnectionStringBtnClick(TObject* Sender);
    void FormShow(TObject* Sender);
};

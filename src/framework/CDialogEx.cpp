/*
 * Only constructs and destroys; every behaviour comes from CDialog.
 */
#include "framework/CDialogEx.h"

CDialogEx::CDialogEx(QWidget* parent) : CDialog(parent) {}

CDialogEx::~CDialogEx() = default;

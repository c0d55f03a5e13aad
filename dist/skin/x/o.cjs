/* SPDX-License-Identifier: MIT */
/* Plexaroute's optional skin, a Qt style sheet: a window in the button-face colour, raised push
   buttons with a blue edge on focus, etched frames and a striped progress bar. The program applies
   it when this file lies beside it as x/o.cjs. */

/* No background here: the window, its frames and option buttons keep the system's button-face
   colour that the program gives them before it applies this file. */
QWidget {
    color: #1f2328;
}

QGroupBox {
    border: 1px solid #a9a398;
    border-radius: 4px;
    margin-top: 10px;
    padding-top: 6px;
}

QGroupBox::title {
    subcontrol-origin: margin;
    subcontrol-position: top left;
    left: 8px;
    padding: 0 4px;
    color: #1b4f6b;
}

QFrame[frameShape="4"], QFrame[frameShape="5"] {
    color: #a9a398;
}

QPushButton {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #fbfaf7, stop: 1 #dcd8cf);
    border: 1px solid #8e887c;
    border-radius: 4px;
    padding: 3px 10px;
    color: #1f2328;
}

QPushButton:hover {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #ffffff, stop: 1 #e7eef3);
    border-color: #2f7fa3;
}

QPushButton:pressed {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #cfcac0, stop: 1 #e2ded6);
    padding-top: 4px;
    padding-bottom: 2px;
}

QPushButton:focus {
    border: 2px solid #2f7fa3;
}

QPushButton:disabled {
    color: #948e84;
    border-color: #bdb8ae;
    background-color: #e9e6e0;
}

QProgressBar {
    background-color: #f7f6f2;
    border: 1px solid #8e887c;
    border-radius: 3px;
    text-align: center;
    color: #1f2328;
}

QProgressBar::chunk {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #5fb0cf, stop: 1 #2f7fa3);
    border-radius: 2px;
    margin: 1px;
}

QLineEdit {
    background-color: #ffffff;
    border: 1px solid #a9a398;
    border-radius: 2px;
    padding: 1px 3px;
    selection-background-color: #2f7fa3;
}

QLineEdit:disabled {
    background-color: #efede8;
    color: #948e84;
}

QRadioButton::indicator {
    width: 11px;
    height: 11px;
    border: 1px solid #6f695e;
    border-radius: 6px;
    background-color: #ffffff;
}

QRadioButton::indicator:checked {
    background-color: qradialgradient(cx: 0.5, cy: 0.5, radius: 0.5, fx: 0.5, fy: 0.5,
                                      stop: 0 #2f7fa3, stop: 0.45 #2f7fa3, stop: 0.55 #ffffff, stop: 1 #ffffff);
}

QRadioButton::indicator:disabled {
    border-color: #bdb8ae;
    background-color: #efede8;
}

QRadioButton:disabled, QLabel:disabled {
    color: #948e84;
}

QTreeView, QListView, QTableView {
    background-color: #ffffff;
    alternate-background-color: #f4f2ed;
    border: 1px solid #8e887c;
    selection-background-color: #2f7fa3;
    selection-color: #ffffff;
}

/* The part of the header beyond its sections, in the sections' colour whatever the user's scheme. */
QHeaderView {
    background-color: #dcd8cf;
}

QHeaderView::section {
    background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f4f2ed, stop: 1 #dcd8cf);
    border: none;
    border-right: 1px solid #a9a398;
    border-bottom: 1px solid #a9a398;
    padding: 2px 6px;
}

QToolTip {
    background-color: #fffbe6;
    color: #1f2328;
    border: 1px solid #8e887c;
}

// A text with a role whose table has only the plain entry.
const QString settings = Tr("设置", "menu");
const QString set = Tr("设置");

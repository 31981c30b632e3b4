// The menu role's settings label, looked up in the translation table by its Chinese key.
const QString settings = Tr("设置", "menu");

list(APPEND FENVARO_QML_FILES
    presentation/profile/ProfilePage.qml
    presentation/profile/AvatarSourceSheet.qml
    presentation/profile/ReminderPrompt.qml
    presentation/profile/CategoryManagementPage.qml
    presentation/profile/AddCategorySheet.qml
    presentation/profile/PrivacySecurityPage.qml
    presentation/profile/HelpSupportPage.qml
    presentation/profile/AboutPage.qml
    presentation/profile/LicencesPage.qml
    presentation/profile/widgets/ProfileCard.qml
    presentation/profile/widgets/ProfileCameraBadge.qml
    presentation/profile/widgets/ProfileRoundPicture.qml
    presentation/profile/widgets/ProfileRoundCut.qml
    presentation/profile/widgets/ProfileAvatarCircle.qml
    presentation/profile/widgets/ProfileAvatarCard.qml
    presentation/profile/widgets/ProfileThemeCard.qml
    presentation/profile/widgets/ProfilePaletteCard.qml
    presentation/profile/widgets/ProfileNotificationCard.qml
    presentation/profile/widgets/ProfileMenuItems.qml
    presentation/profile/widgets/ProfileLogoutButton.qml
    presentation/profile/widgets/ProfileMenuItem.qml
    presentation/profile/widgets/ProfileSwitch.qml
    presentation/profile/widgets/ThemeSelector.qml
    presentation/profile/widgets/PaletteSelector.qml
    presentation/profile/widgets/SubPageFrame.qml
    presentation/profile/widgets/SectionCaption.qml
)
# The profile tab's controllers and rules.
list(APPEND FENVARO_SOURCES
    presentation/profile/profile_page.h presentation/profile/profile_page.cpp
    presentation/profile/category_management_page.h presentation/profile/category_management_page.cpp
    presentation/profile/privacy_security_page.h presentation/profile/privacy_security_page.cpp
    presentation/profile/help_support_page.h presentation/profile/help_support_page.cpp
    presentation/profile/about_page.h presentation/profile/about_page.cpp
)
# The data export page and its files.
list(APPEND FENVARO_QML_FILES presentation/profile/ExportDataPage.qml)
list(APPEND FENVARO_SOURCES
    presentation/profile/export_files.h presentation/profile/export_files.cpp
    presentation/profile/export_data_page.h presentation/profile/export_data_page.cpp
)

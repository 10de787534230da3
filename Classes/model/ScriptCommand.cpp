/*
 * Builds the text of Lua method calls, one builder per command. A builder passes format() a
 * template and its arguments in the order of the slots; format() fills "%@" with text escaped by
 * luaEscaped(), "%d" with a whole number and "%f" with a real one. The templates carry the quotes
 * around "%@", so names and other texts end up inside Lua string literals. Nothing is kept between
 * calls and nothing is sent from here.
 */
#include "model/ScriptCommand.h"

QString ScriptCommand::luaEscaped(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Works on UTF-16 units: the two halves of a character beyond 0xFFFF match no case and are
        // copied one after the other, unchanged.
        const ushort u = c.unicode();
        switch (u) {
        case '\\':
            escaped += QLatin1String("\\\\");
            break;
        case '"':
            escaped += QLatin1String("\\\"");
            break;
        case '\r':
            escaped += QLatin1String("\\r");
            break;
        case '\n':
            escaped += QLatin1String("\\n");
            break;
        default:
            // The remaining control characters become decimal escapes: a tab, 9, is written as
            // "\009" and 0x7F as "\127".
            if (u < 0x20 || u == 0x7F) {
                // Always three digits: "\0" followed by a digit would read as a different byte.
                escaped += QStringLiteral("\\%1").arg(u, 3, 10, QLatin1Char('0'));
            } else if (u == 0xFFFE || u == 0xFFFF) {
                // XML cannot carry these two: written raw they would make the whole request
                // unreadable for the service and the site. Lua's escape gives the same bytes.
                escaped += u == 0xFFFE ? QLatin1String("\\u{FFFE}") : QLatin1String("\\u{FFFF}");
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

QString ScriptCommand::whole(int value) {
    return QString::number(value);
}

QString ScriptCommand::real(double value) {
    // Fixed notation with six decimals and a point whatever the locale, as Lua reads it: 0.5 gives
    // "0.500000". Smaller fractions are rounded off, so 0.0000001 gives "0.000000".
    return QString::number(value, 'f', 6);
}

QString ScriptCommand::format(const char* templateText, std::initializer_list<Argument> arguments) {
    const QString pattern = QString::fromLatin1(templateText);
    QString script;
    auto argument = arguments.begin();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // A "%" at the very end has no kind after it and is copied, which also keeps the next
        // access within the pattern.
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            script += c;
            continue;
        }
        const QChar kind = pattern.at(i + 1);
        // Just the "%" is copied and the next character is looked at afresh. "%%" therefore comes
        // out as two signs, not one, and in "%%d" the second "%" opens a slot.
        if (kind != QLatin1Char('@') && kind != QLatin1Char('d') && kind != QLatin1Char('f')) {
            script += c;
            continue;
        }
        // Steps over the kind letter before anything can leave this round, so a slot without an
        // argument does not print its letter.
        ++i;
        if (argument == arguments.end())
            continue; // a builder with too few arguments is a programming error; leave the slot empty
        if (kind == QLatin1Char('@')) {
            // get_if gives null when the argument holds another type. The slot then stays empty,
            // but the argument is still used up below, so later slots keep their own arguments.
            // For the same reason "%f" needs a double: an int there is not converted.
            if (const auto* text = std::get_if<QString>(&*argument))
                script += luaEscaped(*text);
        } else if (kind == QLatin1Char('d')) {
            if (const auto* number = std::get_if<int>(&*argument))
                script += whole(*number);
        } else if (const auto* number = std::get_if<double>(&*argument)) {
            script += real(*number);
        }
        ++argument;
    }
    // Arguments left over after the last slot are ignored.
    return script;
}

QString ScriptCommand::activateDevice(const QString& device) {
    // The escaping keeps a quote in a name from ending the literal: Hall "A" becomes
    // velmo:activateDevice("Hall \"A\"").
    return format("velmo:activateDevice(\"%@\")", {device});
}

QString ScriptCommand::deactivateDevice(const QString& device) {
    return format("velmo:deactivateDevice(\"%@\")", {device});
}

QString ScriptCommand::setLevelForDevice(double level, const QString& device) {
    // The arguments follow the order of the words in the Lua name, level before device: 0.5 and
    // Lamp give velmo:setLevel_forDevice(0.500000, "Lamp").
    return format("velmo:setLevel_forDevice(%f, \"%@\")", {level, device});
}

QString ScriptCommand::lightsOnForHouse(const QString& house) {
    return format("velmo:lightsOnForHouse(\"%@\")", {house});
}

QString ScriptCommand::lightsOffForHouse(const QString& house) {
    return format("velmo:lightsOffForHouse(\"%@\")", {house});
}

QString ScriptCommand::allOffForHouse(const QString& house) {
    return format("velmo:allOffForHouse(\"%@\")", {house});
}

QString ScriptCommand::ringDevice(const QString& chime) {
    return format("velmo:ringDevice(\"%@\")", {chime});
}

QString ScriptCommand::setModeForThermostat(const QString& mode, const QString& thermostat) {
    return format("velmo:setMode_forThermostat(\"%@\", \"%@\")", {mode, thermostat});
}

QString ScriptCommand::setCoolPointForThermostat(int degrees, const QString& thermostat) {
    // An int goes out without a decimal point, so 72 is written as 72 and not as 72.000000.
    return format("velmo:setCoolPoint_forThermostat(%d, \"%@\")", {degrees, thermostat});
}

QString ScriptCommand::setHeatPointForThermostat(int degrees, const QString& thermostat) {
    return format("velmo:setHeatPoint_forThermostat(%d, \"%@\")", {degrees, thermostat});
}

QString ScriptCommand::activateFanForThermostat(const QString& thermostat) {
    return format("velmo:activateFanForThermostat(\"%@\")", {thermostat});
}

QString ScriptCommand::deactivateFanForThermostat(const QString& thermostat) {
    return format("velmo:deactivateFanForThermostat(\"%@\")", {thermostat});
}

QString ScriptCommand::activateSnapshot(const QString& snapshot) {
    return format("velmo:activateSnapshot(\"%@\")", {snapshot});
}

QString ScriptCommand::fireTrigger(const QString& trigger) {
    return format("velmo:fireTrigger(\"%@\")", {trigger});
}

QString ScriptCommand::sendEventsForDeviceToJidForDateString(const QString& device, const QString& jid,
                                                             const QString& day) {
    // The day is passed on as given; its form is not checked here.
    return format("velmo:sendEventsForDevice_toJid_forDateString(\"%@\", \"%@\", \"%@\")", {device, jid, day});
}

QString ScriptCommand::sendEnvironmentToJid(const QString& jid) {
    return format("velmo:sendEnvironmentToJid(\"%@\")", {jid});
}

QString ScriptCommand::updateMobileDeviceNameAddressPlatformModelVersion(const QString& phone, const QString& name,
                                                                         const QString& address,
                                                                         const QString& platform, const QString& model,
                                                                         const QString& version) {
    // All six arguments are texts, so neither the compiler nor format() would notice two of them
    // swapped; their order must follow the Lua name.
    return format("velmo:updateMobileDevice_name_address_platform_model_version(\"%@\", \"%@\", \"%@\", \"%@\", "
                  "\"%@\", \"%@\")",
                  {phone, name, address, platform, model, version});
}

QString ScriptCommand::updateMobileDeviceCaller(const QString& phone, const QString& caller) {
    return format("velmo:updateMobileDevice_caller(\"%@\", \"%@\")", {phone, caller});
}

QString ScriptCommand::updateMobileDeviceStatus(const QString& phone, const QString& status) {
    return format("velmo:updateMobileDevice_status(\"%@\", \"%@\")", {phone, status});
}

QString ScriptCommand::updateLatitudeLongitudeForDevice(double latitude, double longitude, const QString& phone) {
    // Six decimals keep a position to a millionth of a degree, about 11 centimetres of latitude.
    return format("velmo:updateLatitude_longitude_forDevice(%f, %f, \"%@\")", {latitude, longitude, phone});
}

QString ScriptCommand::updateLocationErrorForDevice(const QString& error, const QString& phone) {
    // An error text may hold quotes or line breaks; escaped, it stays one literal on one line.
    return format("velmo:updateLocationError_forDevice(\"%@\", \"%@\")", {error, phone});
}

QString ScriptCommand::beaconMobileDevice(const QString& mobileDevice) {
    return format("velmo:beaconMobileDevice(\"%@\")", {mobileDevice});
}

QString ScriptCommand::captureImageWithCamera(const QString& camera) {
    return format("velmo:captureImageWithCamera(\"%@\")", {camera});
}

QString ScriptCommand::fetchPhotoListForCamera(const QString& camera) {
    return format("velmo:fetchPhotoListForCamera(\"%@\")", {camera});
}

QString ScriptCommand::fetchPhotoForCameraWidthHeight(const QString& photo, const QString& camera, int width,
                                                      int height) {
    // Mixes both kinds of slot: the two texts come first, photo before camera, then width and
    // height as whole numbers.
    return format("velmo:fetchPhoto_forCamera_width_height(\"%@\", \"%@\", %d, %d)", {photo, camera, width, height});
}

QString ScriptCommand::fetchRecordingsForTivo(const QString& recorder) {
    return format("velmo:fetchRecordingsForTivo(\"%@\")", {recorder});
}

#include "services/PlayRecords.h"

#include "services/PrivateUserDefault.h"

bool PlayRecords::getPracticeSwitch() {
    return PrivateUserDefault::getValue(PrivateUserDefault::getKeyName("PracticeSwitch"), false);
}

void PlayRecords::setPracticeSwitch(bool on) {
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("PracticeSwitch"), on);
}

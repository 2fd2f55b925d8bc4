// Java strings made from UTF-8 bytes by java.lang.String's own decoder.
//
// NewStringUTF expects modified UTF-8: it garbles characters outside the basic plane (4-byte
// sequences), and some VMs abort on bytes that are not valid in that encoding. Building the string
// as new String(byte[], StandardCharsets.UTF_8) accepts any bytes: characters outside the basic
// plane arrive as surrogate pairs, NUL bytes stay NUL characters and every invalid sequence becomes
// U+FFFD.
#pragma once

#include <jni.h>

#include <string>

namespace jni {

// A new local reference to a Java string holding the UTF-8 text; null (one error line, no pending
// exception) when the VM cannot make it.
jstring newStringFromUtf8(JNIEnv* env, const std::string& utf8);

}  // namespace jni

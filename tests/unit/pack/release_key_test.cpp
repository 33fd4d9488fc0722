// The release key's refusals, each naming what to do, and an encrypted key read with the
// password from its variable.
#include "update/release_key.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "host/refusal.h"

namespace {

const char encrypted[] =
    "-----BEGIN EC PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"
    "DEK-Info: AES-256-CBC,039849DB3FDF2743736E941746D530CD\n\n"
    "r2WH+cYG2BzwoKXmaw7Hp8X5Ov8b6Y55FUjSCavARj9njf7uhpW0BoQCRkQY6OSF\n"
    "u8vI8sNh/FiPNgvcLIiS3mW6jxYMPbhdxVixQ0iY2/U/qQdmJNnck2MCtvHQMayW\n"
    "uxxy3bfOorc/hV6Uk5MFTjFf1h8OqWMVuE6iD7pV11o=\n-----END EC PRIVATE KEY-----\n";
const char p384_public[] =
    "-----BEGIN PUBLIC KEY-----\n"
    "MHYwEAYHKoZIzj0CAQYFK4EEACIDYgAEuo70ReJeJM+xEp9gofr8SScaP/UzSpbc\n"
    "OkFW53O3sckWNVwzenGe4XDNGA19cL5zCrFemXlFu6kwJvjE7wCm72tO/LwdrcUk\n"
    "sQpePog89fLOMz+82oKZq8qXT62MUSvl\n-----END PUBLIC KEY-----\n";
const char ed25519[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MC4CAQAwBQYDK2VwBCIEIEeTW7soa0N33iVSbro6wFZRQMQjkNiv34Yq6QINzwBI\n-----END PRIVATE KEY-----\n";

TEST(release_key, refusals) {
  std::string dir = ::testing::TempDir();
  for (auto [file, text] : {std::pair<const char*, const char*>{"enc.pem", encrypted},
                            {"p384.pub", p384_public},
                            {"ed.pem", ed25519}})
    std::ofstream(dir + file) << text;
  setenv("RIGHT_PASSWORD", "secret", 1);
  setenv("WRONG_PASSWORD", "guess", 1);
  struct row {
    std::string key, variable, trust, problem;
  } rows[] = {
      {"enc.pem", "RIGHT_PASSWORD", "", ""},
      {"missing.pem", "", "", "--update-key {}missing.pem: no such file"},
      {"ed.pem", "", "",
       "--update-key {}ed.pem: is an ED25519 key; releases are signed with "
       "ECDSA P-256 (openssl ecparam -name prime256v1 -genkey)"},
      {"enc.pem", "", "",
       "--update-key {}enc.pem: is encrypted; give its password through "
       "--update-key-password-env VAR"},
      {"enc.pem", "NO_SUCH_VARIABLE", "",
       "--update-key-password-env NO_SUCH_VARIABLE: NO_SUCH_VARIABLE is not set"},
      {"enc.pem", "WRONG_PASSWORD", "",
       "--update-key {}enc.pem: the password in WRONG_PASSWORD "
       "is wrong for it"},
      {"", "", "p384.pub",
       "--update-trust {}p384.pub: is an EC key on the curve secp384r1; "
       "releases are signed with ECDSA P-256 (prime256v1)"},
      {"", "", "enc.pem",
       "--update-trust {}enc.pem: holds no PEM public key (openssl ec -in "
       "key.pem -pubout makes one)"},
  };
  for (const row& r : rows) {
    std::string problem;
    try {
      if (!r.key.empty()) {
        update_options o{"https://e.com/", dir + r.key, r.variable, {}, 24};
        EXPECT_EQ(read_release_key(o).point.size(), 64u);
      } else {
        trusted_point(dir + r.trust);
      }
    } catch (const refusal& e) {
      problem = e.what();
    }
    std::string expected = r.problem;
    if (expected.find("{}") != std::string::npos) expected.replace(expected.find("{}"), 2, dir);
    EXPECT_EQ(problem, expected);
  }
}

}  // namespace

#include "network/masked.h"

#include <kavio/platform/request_log.h>
#include <kavio/testing/device.h>
#include <kavio/testing/recording_delegate.h>

#include <gmock/gmock.h>

namespace kavio::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

constexpr std::int64_t espresso = 42100107;
constexpr std::size_t timeLength = 24;  // at the start of each line

/// A device whose requests are logged, and a person who is logged in by the operations themselves.
struct Logged {
    Logged() {
        Platform::current() =
            withRequestLog(Platform::current(), [this](std::string_view line) { lines.emplace_back(line); });
        kavio = std::make_unique<Kavio>(heard, "canary-key", Kavio::EnvironmentType::TEST);
    }
    void logIn() {
        kavio->login("49", "151234567");
        device.run();
        kavio->verify("123456", "DE", "49", "151234567");
        device.run();
    }
    std::shared_ptr<const PaymentMethod> method(std::size_t index) {
        kavio->getPaymentMethods();
        device.run();
        return heard->paymentMethods.at(index);
    }
    /// Every header's value in every request so far that is a secret.
    std::vector<std::string> headerSecrets() const {
        std::vector<std::string> found;
        for (const auto session : {Network::Session::ORDINARY, Network::Session::BACKGROUND}) {
            for (const auto& request : device.network().requests(session)) {
                for (const auto& [name, value] : request.headers)
                    if (name.starts_with("X-") && !value.empty()) found.push_back(value);
            }
        }
        return found;
    }

    Device device;
    std::vector<std::string> lines;
    std::shared_ptr<RecordingDelegate> heard = std::make_shared<RecordingDelegate>();
    std::unique_ptr<Kavio> kavio;
};

TEST(RequestLog, DescribesAPurchaseFromTheTimeToItsLoss) {
    Logged logged;
    logged.logIn();
    const auto wallet = logged.method(0);
    logged.lines.clear();
    logged.device.network().cut();
    logged.kavio->placeOrder(espresso, wallet, 150, {});
    logged.device.letPass(2s);
    auto lost = fate::timesOut();
    lost.there = 20ms;
    logged.device.network().next(lost);
    logged.device.network().restore();
    logged.device.letPass(2min);
    std::vector<std::string> purchase;
    for (const auto& line : logged.lines)
        if (purchase.size() < 3) purchase.push_back(line.substr(timeLength));
    const std::string request =
        "#6 POST https://api-qa2.kavio.example/v1/machines/42100107/orders [X-Zelto-Wallet-Api-Key: <key>, "
        "Content-Type: application/json; charset=utf-8, lang: en, X-Zelto-Wallet-Session-Token: <token>, "
        "X-Zelto-Sign: <signature>] ";
    EXPECT_THAT(purchase, ElementsAre(testing::StartsWith(request + "{\"amount\":150,"), "#6 waits for a network",
                                      testing::StartsWith("#6 no reply after 62000 ms, error -1001, may have been "
                                                          "sent: ")));
}

TEST(RequestLog, ShowsNoSecretOfAnyOperation) {
    Logged logged;
    auto& kavio = *logged.kavio;
    logged.logIn();
    std::vector<std::string> canaries{"151234567",        "123456",  "canary-key", "4111111111111111",
                                      "4000001234567899", "7391",    "Canary",     "c@nary",
                                      "52.5163",          "13.3777", "2039",       "QRsecret"};
    kavio.isLoggedIn();
    logged.device.run();
    const auto wallet = logged.method(0);
    const auto card = logged.method(1);
    canaries.push_back(card->id);
    const MachineFilter near{.latitude = 52.5163, .longitude = 13.3777, .country = "DE"};
    const std::vector<std::function<void()>> operations{
        [&] { kavio.getMachines(std::make_shared<MachineFilter>(near)); },
        [&] { kavio.getMachines(std::make_shared<MachineFilter>(MachineFilter{.value = "QRsecret42"})); },
        [&] { kavio.getMachineProducts(1); },
        [&] { kavio.getTransactions(nullptr); },
        [&] { kavio.placeOrder(espresso, wallet, 150, {}); },
        [&] { kavio.placeOrder(espresso, card, 150, {}); },
        [&] { kavio.getOrder(logged.device.service().orders().at(0).id); },
        [&] {
            kavio.deposit(std::make_shared<DepositCard>("0", "", PaymentMethod::PaymentType::KAVIO, 0, "EUR", 2), 10,
                          card->id);
        },
        [&] {
            kavio.addCreditCard(std::make_shared<Card>(
                Card{.pan = "4111111111111111", .month = "12", .year = "2039", .cvv = "7391", .email = "c@nary.test"}));
        },
        [&] {
            kavio.addCreditCardTDSecure({.number = "4000001234567899", .month = 12, .year = 2039, .securityCode = 7391},
                                        {.name = "Canary Bird", .email = "c@nary.test", .streetName = "Canary Wharf"});
        },
        [&] { kavio.removeCard(card->id); },
        [&] { kavio.logout(); },
    };
    for (const auto& operation : operations) {
        operation();
        logged.device.letPass(2min);
        EXPECT_FALSE(kavio.isBusy());
    }
    for (const auto& secret : logged.headerSecrets()) canaries.push_back(secret);
    EXPECT_GE(logged.lines.size(), 2 * operations.size());
    for (const auto& line : logged.lines) {
        for (const auto& canary : canaries) EXPECT_THAT(line.substr(timeLength), Not(HasSubstr(canary)));
    }
}

TEST(RequestLog, MasksWhatAServiceSaysWhereverItSaysIt) {
    const std::vector<std::pair<std::string, std::string>> bodies{
        {R"({"amount":150,"type":1,"ok":true,"message":"Not enough money"})",
         R"({"amount":150,"type":1,"ok":true,"message":"Not enough money"})"},
        {R"({ "token" : "abc", "verificationCode" : "1" , "securityCode":123, "x":1.5, "y":"z", "token":"" })",
         R"({"token":<token>,"verificationCode":<one-time code>,"securityCode":<security code>,"x":<number>,"y":<text>,"token":<empty>})"},
        {R"({"status":"4111111111111111","amount":4111111111111111,"message":"card 4111111111111111","serverTime":4111111111111111})",
         R"({"status":<text>,"amount":<number>,"message":<text>,"serverTime":<number>})"},
        {R"({"4111111111111111":1,"status":[{"status":"on"},"secret"]})",
         R"({<name>:<number>,"status":[{"status":"on"},<text>]})"},
        {R"({"message":"a\"b","amount":"x y"})", R"({"message":<text>,"amount":<text>})"},
        {R"({"amount":150,"number":"4111111111)", R"({"amount":150,"number":<card number>)"},
        {R"("\)", "<empty>"},
        {"<html>secret</html>", "<text>"},
        {"null", "null"},
        {R"({"code":123456,"country":{"code":"DE"}})", R"({"code":<number>,"country":{"code":"DE"}})"},
        {"", ""},
        {"{\"a\":\n\"b\tc\"}", R"({"a":<text>})"},
        {std::string(70'000, '['), "<long>"},
        {std::string(3'000, '['), std::string(2'000, '[') + "…"},
    };
    for (const auto& [body, shown] : bodies) EXPECT_EQ(maskedBody(body), shown) << body.substr(0, 100);

    const std::vector<std::pair<std::string, std::string>> urls{
        {"https://a.test:443/v1/orders/8f14-e45?statusOnly=true",
         "https://a.test:443/v1/orders/8f14-e45?statusOnly=true"},
        {"https://a.test/v1/account/locators/4f9a-11", "https://a.test/v1/account/locators/<token>"},
        {"https://a.test/v1/account?os=linux&pushToken=abc&limit=5&x",
         "https://a.test/v1/account?os=linux&pushToken=<token>&limit=5&x"},
        {"https://a.test/pages/8d7f6a5b4c3d2e1f#secret", "https://a.test/pages/<text>"},
        {"https://a.test", "https://a.test"},
        {"https://user:secret@a.test/v1", "<text>/v1"},
        {"https://a.test?token=1", "https://a.test?token=<token>"},
        {"/relative/4111111111111111", "/relative/<text>"},
    };
    for (const auto& [url, shown] : urls) EXPECT_EQ(maskedUrl(url), shown);
}

}  // namespace
}  // namespace kavio::test

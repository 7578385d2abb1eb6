/*
 * Returns fixed texts built into the program: HTML pages and one JSON reply, each as a view of a
 * string literal. Literals live as long as the process, so a caller may keep a view, and threads
 * may call in without a lock. Nothing is filled in at run time, so a change of wording needs a new
 * build.
 */
#include "pages.h"

namespace pages {

// The Chinese and the English half make the same four points in the same order, so an edit to one
// belongs in the other as well.
std::string_view termsHtml()
{
    // The raw literal runs until a closing parenthesis, the word html and a quote, so quotes and
    // parentheses inside the page need no escaping.
    return R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>用户协议 / Terms of Service</title>
<style>body{font-family:sans-serif;max-width:42em;margin:2em auto;padding:0 1em;line-height:1.6}</style>
</head>
<body>
<h1>用户协议</h1>
<p>Stockmere 是一款进销存与收银软件。注册账号即表示您同意：</p>
<ul>
<li>您对账号下录入的商品、库存与销售数据负责，并妥善保管密码与密保答案。</li>
<li>店长可以创建店员并分配权限；店员凭店长提供的令牌登录，店长可随时重置该令牌。</li>
<li>同步到服务器的数据库副本仅用于您的设备之间同步与恢复。</li>
<li>请勿利用本服务从事违法活动；违反者的账号可能被停用。</li>
</ul>
<h1>Terms of Service</h1>
<p>Stockmere is an inventory and point-of-sale application. By registering an account you agree that:</p>
<ul>
<li>You are responsible for the goods, stock and sales data entered under your account, and you keep your password and security answer safe.</li>
<li>A manager may create clerks and grant them rights; clerks sign in with a token from their manager, who can reset it at any time.</li>
<li>Database copies synchronised to the server are used only to synchronise and restore your own devices.</li>
<li>The service must not be used for unlawful purposes; accounts that do so may be disabled.</li>
</ul>
</body>
</html>
)html";
}

// The wording has to match what the managers table keeps: account name, email, shop name,
// registering device, and hashes of password and security answer.
std::string_view privacyHtml()
{
    return R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>隐私政策 / Privacy Policy</title>
<style>body{font-family:sans-serif;max-width:42em;margin:2em auto;padding:0 1em;line-height:1.6}</style>
</head>
<body>
<h1>隐私政策</h1>
<ul>
<li>我们保存您的账号、邮箱和店铺名称，用于登录与找回密码。</li>
<li>密码与密保答案只以加盐的不可逆摘要形式保存。</li>
<li>设备标识仅用于在同一台设备上列出已注册的账号。</li>
<li>您上传的数据库与图片副本只供您本店的设备下载。</li>
<li>我们不会出售或向第三方提供您的数据。</li>
</ul>
<h1>Privacy Policy</h1>
<ul>
<li>We keep your account name, e-mail address and shop name to sign you in and to recover your password.</li>
<li>Passwords and security answers are stored only as salted one-way hashes.</li>
<li>The device identifier is used only to list the accounts registered on that device.</li>
<li>Database and picture copies you upload can be downloaded only by your own shop's devices.</li>
<li>We do not sell your data or share it with third parties.</li>
</ul>
</body>
</html>
)html";
}

std::string_view appDownloadHtml()
{
    return R"html(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>下载 Stockmere / Download Stockmere</title>
<style>body{font-family:sans-serif;max-width:42em;margin:2em auto;padding:0 1em;line-height:1.6}</style>
</head>
<body>
<h1>下载 Stockmere</h1>
<p>Stockmere 为横屏应用，请在平板电脑或电脑上安装使用。请向您的店长或服务提供方索取安装包。</p>
<h1>Download Stockmere</h1>
<p>Stockmere is a landscape application for tablets and desktop computers. Ask your shop manager or service provider for the installer.</p>
</body>
</html>
)html";
}

std::string_view noUpdateJson()
{
    // The delimiter is a bare parenthesis here, so the text must not contain a closing parenthesis
    // directly followed by a quote.
    return R"({"Code":0,"Msg":"","UpdateStatus":0,"VersionCode":0,"VersionName":"","ModifyContent":"","DownloadUrl":"","FileSize":0,"FileMd5":""})";
}

} // namespace pages

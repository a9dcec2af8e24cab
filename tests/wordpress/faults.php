<?php
// A must-use plugin of the test site: the faults a real site shows, each asked for by one request
// alone so that tests running at the same time do not meet them.
//   - "panne" in a sign-in or a comment: a PHP fatal error (WordPress's "critical error", status 500),
//     as a site with a broken plugin or theme answers;
//   - a member whose login holds "rest-casse" or "rest-page": the password is taken, but the REST
//     routes fail for that member, with a PHP fatal or with an HTML page sent as 200;
//   - the cookie zvr_rest=panne or zvr_rest=page: the REST routes fail for whoever sends it, as
//     for those members, so that a member already signed in meets a site that broke since;
//   - the cookie zvr_rest=fermee: REST closed to guests, as the usual setting of security plugins
//     closes it (every route answers 401 rest_not_logged_in to a visitor who is not signed in).
function zvr_fault_if($text) {
    if (is_string($text) && strpos($text, 'panne') !== false) {
        zvr_missing_function_of_a_broken_plugin();
    }
}
add_filter('authenticate', function ($user, $username) {
    zvr_fault_if($username);
    return $user;
}, 1, 2);
add_filter('rest_pre_insert_comment', function ($comment) {
    zvr_fault_if($comment['comment_content'] ?? '');
    return $comment;
}, 1);

add_filter('rest_pre_dispatch', function ($result) {
    $login = wp_get_current_user()->user_login;
    $fault = $_COOKIE['zvr_rest'] ?? '';
    if (strpos($login, 'rest-casse') !== false || $fault === 'panne') {
        zvr_missing_function_of_a_broken_plugin();
    }
    if (strpos($login, 'rest-page') !== false || $fault === 'page') {
        status_header(200);
        header('Content-Type: text/html; charset=UTF-8');
        echo '<!DOCTYPE html><html><body><p>Maintenance en cours.</p></body></html>';
        exit;
    }
    return $result;
}, 1);

add_filter('rest_authentication_errors', function ($result) {
    if (!empty($result) || ($_COOKIE['zvr_rest'] ?? '') !== 'fermee' || is_user_logged_in()) {
        return $result;
    }
    return new WP_Error('rest_not_logged_in', 'Only authenticated users can access the REST API.',
        ['status' => 401]);
});
